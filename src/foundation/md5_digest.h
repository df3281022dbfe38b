// The platform's MD5. Internal to the foundation: md5Text (bytes.h) is the public form.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/bytes.h"

namespace lansong::detail {

std::array<std::uint8_t, 16> md5Digest(const Bytes& bytes);

}  // namespace lansong::detail
