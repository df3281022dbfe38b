// The browsers' native messaging frames: each message is its length in 4 bytes, in the
// machine's own byte order, followed by that many bytes of UTF-8 JSON.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace lansong {

// What the host takes from the extension: a page's HTML and description with room to spare,
// far below the 64 MiB the browsers send at most.
inline constexpr std::uint32_t kMaxRequestBytes = std::uint32_t{16} << 20;
// What the browsers take from a host.
inline constexpr std::uint32_t kMaxAnswerBytes = std::uint32_t{1} << 20;

enum class FrameRead {
    message,   // one whole message
    ended,     // nothing more comes
    tooLarge,  // announced as longer than `limit`: none of it is read
    broken,    // the stream ended inside the message
};

// The next message of `in`, at most `limit` bytes; `announced` is the length its frame gave.
FrameRead readFrame(std::FILE* in, std::uint32_t limit, std::string& message,
                    std::uint32_t& announced);
// False when it can't be written whole, or is longer than a browser takes.
bool writeFrame(std::FILE* out, const std::string& message);

}  // namespace lansong
