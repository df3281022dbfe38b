// The names of our temporary files: ".lansong-PID-N.part", unique within this process and, with
// the pid, on the host, so that a later run can tell a leftover of an ended process from a file
// that a running one is writing.
#pragma once

#include <string>

namespace lansong {

// A new name for a temporary file of the process `pid`.
std::string partFileName(unsigned long pid);
// The pid in a name of ours; 0 when the name is not one.
unsigned long pidOfPartFileName(const std::string& name);

}  // namespace lansong
