// Character-boundary search shared by the Text operations.
//
// A position right after a byte below 0x80 is always a character start (that byte is either a
// character of its own or the second byte of one), so whether a candidate is a character start
// is decided by the parity of the run of high bytes just before it. That lets a fast byte search
// (memmem) find candidates while the scan rule stays exact.
#pragma once

#include <cstddef>
#include <string_view>

namespace lansong::detail {

class CharacterScanner {
public:
    explicit CharacterScanner(std::string_view text) : text_(text) {}

    // Position (0-based) of the first occurrence of `needle` at a character start at or after
    // `from`, which must itself be a character start; npos when there is none.
    std::size_t find(std::string_view needle, std::size_t from);

private:
    bool isCharacterStart(std::size_t position);

    std::string_view text_;
    std::size_t knownStart_ = 0;  // a character start at or before every position asked about
};

}  // namespace lansong::detail
