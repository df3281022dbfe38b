// Bytes and their conversions to and from Text, and MD5 as hexadecimal text (see bytes.h).
#include "foundation/bytes.h"

#include <algorithm>
#include <cstring>

#include "foundation/md5_digest.h"

namespace lansong {

Bytes bytesOfText(const Text& text) {
    return Bytes(text.begin(), text.end());
}

Text textOfBytes(const Bytes& bytes) {
    if (bytes.empty()) return Text();
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    const void* zero = std::memchr(data, 0, bytes.size());
    return Text(data, zero == nullptr ? bytes.size() : static_cast<const char*>(zero) - data);
}

Bytes bytesOfInt(int value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return Bytes{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                 static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

int bytesLength(const Bytes& bytes) {
    return static_cast<int>(bytes.size());
}

Bytes leftBytes(const Bytes& bytes, int n) {
    if (n <= 0) return Bytes();
    const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(n));
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

Bytes rightBytes(const Bytes& bytes, int n) {
    if (n <= 0) return Bytes();
    const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(n));
    return Bytes(bytes.end() - static_cast<std::ptrdiff_t>(count), bytes.end());
}

Text md5Text(const Bytes& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    Text out;
    for (const std::uint8_t byte : detail::md5Digest(bytes)) {
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

}  // namespace lansong
