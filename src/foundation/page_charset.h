// The character set a page, a description or a style sheet is written in, and its text as Text.
// The answer's Content-Type says it first; else a byte order mark, a <meta> near the top of the
// page or a style sheet's @charset; a body that declares nothing is UTF-8 when it is valid UTF-8
// holding a character beyond ASCII. Today's shop pages are UTF-8: read as GBK bytes, a UTF-8 lead
// byte pairs with the "<" of "</title>" and the title runs on through the page.
#pragma once

#include <string_view>

#include "foundation/text.h"

namespace lansong {

enum class PageCharset {
    gbk,    // GBK, GB2312 or GB18030: Text as it is
    utf8,   // converted to Text (GB18030 for what GBK lacks)
    other,  // another declared set: taken as its bytes, as before
    none,   // nothing declared
};

// What the answer's Content-Type ("text/html; charset=utf-8") names; none when it names nothing.
PageCharset charsetOfContentType(std::string_view contentType);
// What the body declares of itself: a byte order mark, or a <meta charset> or <meta
// http-equiv="Content-Type"> in its first 1024 bytes, or a leading @charset; none otherwise.
PageCharset charsetDeclaredIn(std::string_view body);

// The body as Text, in place: converted from UTF-8 when it is UTF-8 by the rules above (an
// invalid sequence becomes U+FFFD), left as it is otherwise. Returns the set it was read in.
PageCharset readPageText(Text& body, std::string_view contentType);

// Whether the body is valid UTF-8 that holds a character beyond ASCII.
bool isUtf8BeyondAscii(std::string_view body);

}  // namespace lansong
