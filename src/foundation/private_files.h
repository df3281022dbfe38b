// Folders only this user can enter and files only this user can read, for what the program
// keeps of its own outside a job (the pages the browser hands it, the window's socket).
#pragma once

#include <string>

namespace lansong {

// 128 random bits in hex: a name nobody can guess or meet by chance.
std::string freshRandomName();

// The folder at `path` (native) is there, is a real folder of this user's (not a link) and only
// this user can enter it: made so when missing (0700 on POSIX; on Windows with an access list
// that lets in this user alone), tightened when it is the user's but looser. False when it
// can't be had, such as when it belongs to someone else; its parent must exist.
[[nodiscard]] bool ensurePrivateFolder(const std::string& path);

// A new file in `folder` (native, private) named `prefix`, a fresh random part and `suffix`,
// holding `bytes` whole, readable and writable by this user only. Its native path, or empty
// with `error` (the system's words) when it could not be written; nothing is left then.
std::string writeNewPrivateFile(const std::string& folder, const std::string& prefix,
                                const std::string& suffix, const std::string& bytes,
                                std::string& error);

// Removes the file at `path` (native); a link is removed, never followed. False when it could not.
bool removePrivateFile(const std::string& path);

}  // namespace lansong
