// The offline copy of any description: what it keeps holds nothing more to remove (made inert
// twice it is the same), and it grows only by the "<" it escapes in text-only elements.
#include <cstddef>
#include <cstdint>

#include "foundation/text.h"
#include "fuzz_support.h"
#include "harvest/offline_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lansong::Text description = lansong::fuzz::textOf(data, size);
    const lansong::Text inert = lansong::withoutActiveContent(description);
    FUZZ_CHECK(lansong::withoutActiveContent(inert) == inert);
    FUZZ_CHECK(inert.size() <= 4 * description.size() + 3);
    const lansong::Text copy = lansong::offlineDescription(description);
    FUZZ_CHECK(lansong::offlineDescription(lansong::descriptionOfOfflineCopy(copy)) == copy);
    return 0;
}
