// The location split: without a space, province and city are whole characters of the trimmed
// text, the province its beginning and the city its end; never a piece of a character.
#include <cstddef>
#include <cstdint>
#include <set>

#include "foundation/text.h"
#include "fuzz_support.h"
#include "package/location_split.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lansong;
    const Text location = fuzz::textOf(data, size);
    const Location split = splitLocation(location);
    const Text text = trimText(location);
    FUZZ_CHECK(split.province.size() <= text.size());
    FUZZ_CHECK(split.city.size() <= text.size());
    if (findText(text, " ") != -1) return 0;

    std::set<std::size_t> starts;
    for (std::size_t p = 0; p < text.size(); p += characterLength(text, p)) starts.insert(p);
    starts.insert(text.size());
    FUZZ_CHECK(starts.count(split.province.size()) == 1);
    FUZZ_CHECK(text.compare(0, split.province.size(), split.province) == 0);
    const std::size_t cityStart = text.size() - split.city.size();
    FUZZ_CHECK(starts.count(cityStart) == 1);
    FUZZ_CHECK(text.compare(cityStart, Text::npos, split.city) == 0);
    return 0;
}
