/*
 * Converts bytes between encodings through iconv, with handles that are opened once per thread and
 * encoding pair and then reused. Callers take a converter from converterFor, and its convert
 * appends to their string in pieces of up to 4096 bytes.
 */
#include "foundation/iconv_converter.h"

#include <cerrno>
#include <map>
#include <memory>
#include <utility>

namespace lansong::detail {

IconvConverter::IconvConverter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}

IconvConverter::~IconvConverter() {
    if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
}

std::size_t IconvConverter::convert(const char* in, std::size_t length, std::string& out) {
    // A pair that iconv_open refused consumes nothing, which looks the same as input whose first
    // byte is invalid.
    if (handle_ == reinterpret_cast<iconv_t>(-1)) return 0;
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in);  // iconv's signature; it does not write the input
    std::size_t sourceLeft = length;
    while (sourceLeft > 0) {
        char buffer[4096];
        char* target = buffer;
        std::size_t targetLeft = sizeof buffer;
        const std::size_t rc = iconv(handle_, &source, &sourceLeft, &target, &targetLeft);
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        // E2BIG only means the buffer is full: source has advanced, so the next round goes on from
        // there.
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    return length - sourceLeft;
}

IconvConverter& converterFor(const char* to, const char* from) {
    // An iconv handle carries conversion state, so two threads must not share one.
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<IconvConverter>>
        converters;
    auto& slot = converters[{to, from}];
    if (!slot) slot = std::make_unique<IconvConverter>(to, from);
    return *slot;
}

}  // namespace lansong::detail
