// "file:" URLs of paths, and addresses relative to a folder, as the offline description links
// the pictures beside it.
#pragma once

#include "foundation/text.h"

namespace lansong {

// A URL that a browser opens whatever character set it guesses for the page: the native path
// (made absolute from the working folder), with bytes outside plain ASCII percent-encoded.
Text fileUrlOf(const Text& path);

// The address of `file` from a page in `folder` (both as the logic writes paths): the names of
// its native path past those the two share, a "../" for each name of the folder left over,
// bytes outside plain ASCII percent-encoded. So a folder tree holding both keeps working
// wherever it is copied. The file's URL when the two have nothing in common (another drive).
Text relativeFileAddress(const Text& folder, const Text& file);

// `address` (relative, as relativeFileAddress writes it) made the file URL of what it names from
// `folder`; empty when it climbs above the root.
Text fileUrlFrom(const Text& folder, const Text& address);

}  // namespace lansong
