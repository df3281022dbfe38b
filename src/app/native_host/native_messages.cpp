// The browsers' native messaging frames, read and written within their limits (see
// native_messages.h).
#include "app/native_host/native_messages.h"

#include <cstring>

namespace lansong {

FrameRead readFrame(std::FILE* in, std::uint32_t limit, std::string& message,
                    std::uint32_t& announced) {
    unsigned char length[4];
    const std::size_t got = std::fread(length, 1, sizeof length, in);
    if (got == 0) return FrameRead::ended;
    if (got != sizeof length) return FrameRead::broken;
    std::memcpy(&announced, length, sizeof announced);
    if (announced > limit) return FrameRead::tooLarge;
    message.assign(announced, '\0');
    if (std::fread(message.data(), 1, announced, in) != announced) return FrameRead::broken;
    return FrameRead::message;
}

bool writeFrame(std::FILE* out, const std::string& message) {
    if (message.size() > kMaxAnswerBytes) return false;
    const auto length = static_cast<std::uint32_t>(message.size());
    unsigned char frame[4];
    std::memcpy(frame, &length, sizeof frame);
    return std::fwrite(frame, 1, sizeof frame, out) == sizeof frame &&
           std::fwrite(message.data(), 1, message.size(), out) == message.size() &&
           std::fflush(out) == 0;
}

}  // namespace lansong
