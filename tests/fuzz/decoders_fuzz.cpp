// The decoders of page and package text: numeric references, percent escapes, numbers written
// as text. None may fault; what they give is Text (no zero byte) and the forms stay exact where
// nothing needs decoding.
#include <cstddef>
#include <cstdint>

#include "foundation/encodings.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lansong;
    const Text text = fuzz::textOf(data, size);

    const Text entities = decodeNumericEntities(text);
    FUZZ_CHECK(entities.find('\0') == Text::npos);
    if (findText(text, "&#") == -1) FUZZ_CHECK(entities.empty());

    const Text decoded = percentDecode(text);
    FUZZ_CHECK(decoded.find('\0') == Text::npos);
    FUZZ_CHECK(decoded.size() <= text.size());
    if (text.find('%') == Text::npos) FUZZ_CHECK(decoded == text);

    const double number = numberOfText(text);
    const Text written = textOfDouble(number);
    FUZZ_CHECK(!written.empty());
    static_cast<void>(floorToInt(number));
    static_cast<void>(remainderOf(number, 3));
    const int whole = intOfText(text);
    FUZZ_CHECK(intOfText(textOfInt(whole)) == whole);
    FUZZ_CHECK(foldFullWidth(text).size() <= text.size());
    return 0;
}
