// A body that comes in pieces (an HTTP body streamed from the client), made text as textOfBytes
// makes it: up to its first zero byte. The pieces wait in blocks that go one by one as the text
// is made, so a large body is held about once on the way; a buffer grown as the body comes
// would hold up to twice the body, and its text a third time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/text.h"

namespace lansong {

class StreamedText {
public:
    void append(const std::uint8_t* data, std::size_t length);
    // Forgets what came, for a new start.
    void clear();
    // The body's bytes so far, zero bytes and what follows them included.
    std::size_t bytes() const { return bytes_; }
    // The text of what came; nothing is left after.
    Text take();

private:
    std::deque<std::vector<char>> blocks_;
    std::size_t bytes_ = 0;
    std::size_t kept_ = 0;  // the bytes before the first zero byte, all that the text keeps
    bool sawZero_ = false;
};

}  // namespace lansong
