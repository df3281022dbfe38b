// The pages the browser's host saves for the window: one MHTML file each, in a folder of the
// program's own that only the user can enter, each under a fresh name that nobody can guess.
// The window takes a page line only from there, and removes the file once its line is done.
#pragma once

#include <string>
#include <string_view>

namespace lansong {

// "browser-pages" in the program's data folder (native path, no separator at the end).
std::string browserPagesFolder();

inline constexpr std::string_view kBrowserPagePrefix = "page-";
inline constexpr std::string_view kBrowserPageSuffix = ".mhtml";

// Whether `path` (native, UTF-8) names a file the host saves: directly in the folder, named
// kBrowserPagePrefix, 32 hexadecimal digits and kBrowserPageSuffix.
bool isBrowserPagePath(std::string_view path);

}  // namespace lansong
