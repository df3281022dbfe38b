// The file layer's view of a path Text: GBK with "\\" separators, as the logic builds it.
#pragma once

#include <string>

#include "foundation/text.h"

namespace lansong {

// GBK to UTF-8 (total: bytes that are not GBK still give a valid name), every "\\" to "/",
// repeated separators as one, and each name shortened at a character boundary to what the
// file system allows, keeping a short extension. A trailing separator is kept. The escapes of
// textOfNativePath give back their bytes.
// On Windows the separator is "\\" and a name Windows refuses is replaced as
// windowsAcceptedName (windows_names.h) says; a drive ("C:") and "\\\\server" stay. Escapes
// that would not give UTF-8 or would give a "\\" stay the private-use characters they are.
std::string nativePath(const Text& path);

// A path the system gave, as Text that nativePath maps back to exactly those bytes, with a
// "\\" after it read as a separator: bytes that are not UTF-8 (a folder "latin\xE9"), the
// characters U+F700..U+F7FF and a backslash inside a name are escaped (see edge_encoding.h).
// On Windows "\\" and "/" are separators, and each name between them is taken so.
Text textOfNativePath(const std::string& native);

// A path as the platform writes it, for messages: the native path, as Text.
Text displayPath(const Text& path);

// The longest name, in bytes, that one folder level may have.
constexpr std::size_t kMaxNameBytes = 255;

}  // namespace lansong
