// An item description that plants everything an offline copy must not run or load: a script, a
// script's source, handlers that fire by themselves, a javascript: link, a frame, an object, an
// embed, a refresh, a form, a style sheet, a remote picture and a base. Each would ask for an
// address under `beacon` (a fixture server's "/beacon/"), so that a browser that opened it tells
// on itself. The one picture that may show is `picture`.
#pragma once

#include <string>
#include <vector>

namespace lansong::testing {

std::string hostileDescription(const std::string& picture, const std::string& beacon);

// What the offline copy of that description holds none of (lower case); what is left of the
// remote loads its policy refuses.
const std::vector<std::string>& hostileMarkup();

}  // namespace lansong::testing
