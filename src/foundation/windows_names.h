// The names Windows refuses for a file or folder, and the name that stands in for one. The path
// mapping applies it on Windows only; it is plain text logic, so it is tested everywhere.
#pragma once

#include <string>
#include <string_view>

namespace lansong {

// A UTF-8 name (one level, no separator) that Windows accepts and shows much as it was:
// : * ? " < > | become their full-width forms (：＊？＂＜＞｜), control characters "_", a trailing
// dot or space "_", and a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any
// extension, in any case) gets "_" after its stem ("CON.txt" -> "CON_.txt"). "." and ".." and
// names Windows accepts are returned as they are.
std::string windowsAcceptedName(std::string_view name);

}  // namespace lansong
