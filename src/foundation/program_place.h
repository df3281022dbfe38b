// Where the running program is, and where the files it ships with lie beside it.
#pragma once

#include <string>

namespace lansong {

// The folder of the running program (native); empty when the system can't say.
std::string programFolder();

// The folder of the files the programs ship with (the browser extension): "share/lansong"
// beside the programs' "bin" on Linux (installed, and in a build folder alike); the programs'
// own folder on Windows.
std::string shippedFilesFolder();

}  // namespace lansong
