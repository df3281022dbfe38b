// Engine Text is GBK; the Windows API speaks UTF-16. These are the window's edge conversions.
// Both sides break lines with CR LF, so multi-line boxes take the logic's text as it is.
#pragma once

#include <string>
#include <string_view>

#include "foundation/edge_encoding.h"
#include "foundation/text.h"
#include "foundation/win32/wide_text.h"

namespace lansong::win32 {

inline std::wstring wideText(const Text& text) {
    return wideOfUtf8(utf8OfText(text));
}
inline Text textOfWide(std::wstring_view wide) {
    return textOfUtf8(utf8OfWide(wide));
}

}  // namespace lansong::win32
