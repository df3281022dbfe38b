// The lines of a job, held once: one Text of them all and where each ends, so that a list of a
// million lines costs about its own size rather than a string and its allocation per line.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "foundation/text.h"

namespace lansong {

class TextLines {
public:
    TextLines() = default;
    // A list as the window and the tests give it.
    TextLines(const TextList& lines);
    TextLines(std::initializer_list<Text> lines);

    void reserve(std::size_t lines, std::size_t bytes);
    void add(std::string_view line);
    int count() const { return static_cast<int>(ends_.size()); }
    bool empty() const { return ends_.empty(); }
    // All the lines' bytes, line breaks not counted.
    std::size_t bytes() const { return text_.size(); }
    // Line `n`, 1-based; the caller guards the range.
    std::string_view view(int n) const;
    Text at(int n) const { return Text(view(n)); }

    bool operator==(const TextLines& other) const {
        return text_ == other.text_ && ends_ == other.ends_;
    }

private:
    Text text_;
    std::vector<std::uint32_t>
        ends_;  // where each line ends in text_; a job's text stays far below 4 GB
};

inline Text textAt(const TextLines& lines, int n) {
    return lines.at(n);
}
inline int textCount(const TextLines& lines) {
    return lines.count();
}

// Each line of `text` to `take`, in order: LF, CR LF and CR alone end a line, and a line break at
// the very end adds no empty line (as splitText at CR LF). False as soon as `take` is.
bool eachLineOf(std::string_view text, const std::function<bool(std::string_view line)>& take);

}  // namespace lansong
