// What the fuzz targets share: the input as Text or Bytes, and a check that stops the run with
// the input kept as the reproducer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/bytes.h"
#include "foundation/text.h"

namespace lansong::fuzz {

// Text never holds a zero byte: the input up to the first one.
inline Text textOf(const std::uint8_t* data, std::size_t size) {
    return textOfBytes(Bytes(data, data + size));
}

// A failed property: libFuzzer sees the abort and keeps the input.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// Splits the input at the first `count - 1` zero bytes into `count` parts (missing parts empty),
// so one input gives a haystack, a needle and so on. Later zero bytes are dropped: every part
// is a Text.
template <std::size_t count>
std::array<std::string, count> partsOf(const std::uint8_t* data, std::size_t size) {
    std::array<std::string, count> parts;
    std::size_t part = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (part + 1 < count) ++part;
            continue;
        }
        parts[part] += static_cast<char>(data[i]);
    }
    return parts;
}

}  // namespace lansong::fuzz
