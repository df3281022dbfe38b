// Where a real program a test runs against (a browser) is installed.
#pragma once

#include <string>
#include <vector>

namespace lansong::testing {

// The first of `names` found on PATH, as a path; empty when none is there.
std::string programOnPath(const std::vector<std::string>& names);

}  // namespace lansong::testing
