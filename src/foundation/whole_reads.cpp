// Whole reads of an opened file (see whole_reads.h).
#include "foundation/whole_reads.h"

#include <algorithm>
#include <cstdint>

namespace lansong {
namespace {

// What was opened, read by `fill(file, size, content)` once it is known to be a regular file of
// `size` bytes, at most `maxBytes`; closed after.
template <class Content, class Fill>
Content readOpened(const os::OpenedToRead& opened, std::size_t maxBytes, Fill fill) {
    const OpenFile file(opened.file);
    Content content;
    std::size_t size = 0;
    content.failure = opened.failure;
    if (content.failure == ReadFailure::None) {
        content.failure = os::sizeToRead(file.get(), maxBytes, size);
    }
    if (content.failure == ReadFailure::None) fill(file.get(), size, content);
    return content;
}

}  // namespace

FileContent readWhole(const os::OpenedToRead& opened, std::size_t maxBytes) {
    return readOpened<FileContent>(
        opened, maxBytes, [maxBytes](os::File file, std::size_t size, FileContent& content) {
            content.bytes.reserve(size);
            std::uint8_t buffer[65536];
            for (;;) {
                const long got = os::readSome(file, buffer, sizeof buffer);
                if (got < 0) {
                    content.bytes.clear();
                    content.failure = ReadFailure::Unreadable;
                    return;
                }
                if (got == 0) return;
                // A file that grows while it is read is held to the cap all the same.
                if (content.bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
                    content.bytes.clear();
                    content.failure = ReadFailure::TooLarge;
                    return;
                }
                content.bytes.insert(content.bytes.end(), buffer, buffer + got);
            }
        });
}

TextContent readWholeAsText(const os::OpenedToRead& opened, std::size_t maxBytes) {
    return readOpened<TextContent>(
        opened, maxBytes, [maxBytes](os::File file, std::size_t size, TextContent& content) {
            constexpr std::size_t kPiece = 65536;
            // One piece more than the size, so that the end is seen without growing the text.
            content.text.resize(size + 1);
            std::size_t filled = 0;
            for (;;) {
                // A file that grows while it is read is held to the cap all the same.
                if (filled == content.text.size()) {
                    if (filled > maxBytes) break;
                    content.text.resize(filled + kPiece);
                }
                const long got =
                    os::readSome(file, content.text.data() + filled, content.text.size() - filled);
                if (got < 0) {
                    content = TextContent{Text(), 0, ReadFailure::Unreadable};
                    return;
                }
                if (got == 0) break;
                filled += static_cast<std::size_t>(got);
            }
            if (filled > maxBytes) {
                content = TextContent{Text(), 0, ReadFailure::TooLarge};
                return;
            }
            content.bytes = filled;
            content.text.resize(std::min(filled, content.text.find('\0')));
        });
}

}  // namespace lansong
