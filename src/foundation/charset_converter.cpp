// What the converters share on every platform: one per thread and pair of encodings.
#include "foundation/charset_converter.h"

#include <map>
#include <utility>

namespace lansong::detail {

CharsetConverter& converterFor(const char* to, const char* from) {
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<CharsetConverter>>
        converters;
    auto& slot = converters[{to, from}];
    if (!slot) slot = std::make_unique<CharsetConverter>(to, from);
    return *slot;
}

}  // namespace lansong::detail
