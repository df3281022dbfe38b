// A thin, reusable wrapper around one iconv conversion. Internal to the foundation.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>

namespace lansong::detail {

class IconvConverter {
public:
    IconvConverter(const char* to, const char* from);
    ~IconvConverter();
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // Converts from the start of `in` as far as it can, appending to `out`. Returns how many
    // input bytes were consumed; fewer than `length` means an invalid or incomplete sequence
    // starts there. The shift state is reset first.
    std::size_t convert(const char* in, std::size_t length, std::string& out);

private:
    iconv_t handle_;
};

// One converter per thread and pair of encodings, kept for the life of the thread.
IconvConverter& converterFor(const char* to, const char* from);

}  // namespace lansong::detail
