// Where the running window listens for a later start of itself and for the browser's host: a
// local socket named after the application title, in a folder only its user can enter.
#pragma once

#include <string>

namespace lansong {

// The socket's path for a title (UTF-8): in the user's runtime folder ($XDG_RUNTIME_DIR) when
// there is one, else in "lansong-<user id>" under the temporary folder ($TMPDIR, else /tmp),
// made for the user alone (0700). Empty when no such folder can be had (it belongs to someone
// else, or is a link): the window then runs without the one-instance guard rather than talk
// through a folder another user controls.
std::string instanceSocketPath(const std::string& title);

}  // namespace lansong
