// The names of our temporary files: ".lansong-PID-RUN-N.part", where RUN is a random tag drawn
// once per process, so that no other run makes the same name even where process numbers come
// again (process 1 of every container, the same numbers of every start under wine), and a later
// run can tell a leftover of an ended run from a file that a running one is writing.
#pragma once

#include <functional>
#include <string>

namespace lansong {

// A new name for a temporary file of this process, which is the process `pid`.
std::string partFileName(unsigned long pid);
// The pid in a name of ours (the older ".lansong-PID-N.part" too); 0 when the name is not one.
unsigned long pidOfPartFileName(const std::string& name);
// Whether the name is one of ours that no live run is writing: not this run's, and either of
// this process's number (whose earlier holder has ended) or of a process that no longer runs.
bool isStalePartFileName(const std::string& name, unsigned long ownPid,
                         const std::function<bool(unsigned long)>& processRuns);

}  // namespace lansong
