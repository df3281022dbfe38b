// A job's lines held in one Text and the ends of each (see text_lines.h).
#include "foundation/text_lines.h"

namespace lansong {

TextLines::TextLines(const TextList& lines) {
    std::size_t bytes = 0;
    for (const Text& line : lines) bytes += line.size();
    reserve(lines.size(), bytes);
    for (const Text& line : lines) add(line);
}

TextLines::TextLines(std::initializer_list<Text> lines) : TextLines(TextList(lines)) {}

void TextLines::reserve(std::size_t lines, std::size_t bytes) {
    ends_.reserve(lines);
    text_.reserve(bytes);
}

void TextLines::add(std::string_view line) {
    text_.append(line);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

std::string_view TextLines::view(int n) const {
    const auto index = static_cast<std::size_t>(n - 1);
    const std::size_t start = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(start, ends_[index] - start);
}

bool eachLineOf(std::string_view text, const std::function<bool(std::string_view line)>& take) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (!take(text.substr(start, end - start))) return false;
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return true;
}

}  // namespace lansong
