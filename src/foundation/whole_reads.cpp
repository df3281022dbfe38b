// Whole reads of an opened file (see whole_reads.h).
#include "foundation/whole_reads.h"

#include <algorithm>
#include <cstdint>

namespace lansong {

FileContent readWhole(const os::OpenedToRead& opened, std::size_t maxBytes) {
    FileContent content;
    content.failure = opened.failure;
    if (content.failure != ReadFailure::None) return content;
    const OpenFile file(opened.file);
    std::size_t size = 0;
    content.failure = os::sizeToRead(file.get(), maxBytes, size);
    if (content.failure != ReadFailure::None) return content;
    content.bytes.reserve(size);
    std::uint8_t buffer[65536];
    for (;;) {
        const long got = os::readSome(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            content.bytes.clear();
            content.failure = ReadFailure::Unreadable;
            break;
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the cap all the same.
        if (content.bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            content.bytes.clear();
            content.failure = ReadFailure::TooLarge;
            break;
        }
        content.bytes.insert(content.bytes.end(), buffer, buffer + got);
    }
    return content;
}

TextContent readWholeAsText(const os::OpenedToRead& opened, std::size_t maxBytes) {
    TextContent content;
    content.failure = opened.failure;
    if (content.failure != ReadFailure::None) return content;
    const OpenFile file(opened.file);
    std::size_t size = 0;
    content.failure = os::sizeToRead(file.get(), maxBytes, size);
    if (content.failure != ReadFailure::None) return content;
    constexpr std::size_t kPiece = 65536;
    // One piece more than the size, so that the end is seen without growing the text.
    content.text.resize(size + 1);
    std::size_t filled = 0;
    for (;;) {
        // A file that grows while it is read is held to the cap all the same.
        if (filled == content.text.size()) {
            if (filled > maxBytes) return TextContent{Text(), 0, ReadFailure::TooLarge};
            content.text.resize(filled + kPiece);
        }
        const long got =
            os::readSome(file.get(), content.text.data() + filled, content.text.size() - filled);
        if (got < 0) return TextContent{Text(), 0, ReadFailure::Unreadable};
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maxBytes) return TextContent{Text(), 0, ReadFailure::TooLarge};
    content.bytes = filled;
    content.text.resize(std::min(filled, content.text.find('\0')));
    return content;
}

}  // namespace lansong
