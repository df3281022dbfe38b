// A thin, reusable converter between two character sets, named as iconv names them ("UTF-8",
// "GB18030", "GBK", "UTF-16LE", "UCS-2LE"). Internal to the foundation; iconv does the work on
// POSIX systems, the system's code pages on Windows.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace lansong::detail {

class CharsetConverter {
public:
    CharsetConverter(const char* to, const char* from);
    ~CharsetConverter();
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    // Converts from the start of `in` as far as it can, appending to `out`. Returns how many
    // input bytes were consumed; fewer than `length` means an invalid or incomplete sequence
    // starts there. The shift state is reset first.
    std::size_t convert(const char* in, std::size_t length, std::string& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One converter per thread and pair of encodings, kept for the life of the thread.
CharsetConverter& converterFor(const char* to, const char* from);

}  // namespace lansong::detail
