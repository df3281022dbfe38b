// Bytes: a counted byte sequence that may hold zero bytes (HTTP bodies, file contents).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text.h"

namespace lansong {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOfText(const Text& text);
// The bytes up to the first zero byte; no character set conversion.
Text textOfBytes(const Bytes& bytes);
// Four bytes, little-endian.
Bytes bytesOfInt(int value);
int bytesLength(const Bytes& bytes);
Bytes leftBytes(const Bytes& bytes, int n);
Bytes rightBytes(const Bytes& bytes, int n);
// MD5 digest as 32 lower-case hexadecimal digits.
Text md5Text(const Bytes& bytes);

}  // namespace lansong
