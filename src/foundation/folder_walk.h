// How the file protocol reaches the folder that holds a name: below a tree's base one level at a
// time and never through a link, with what the tree remembers; elsewhere as the system resolves
// the path up to its last name. Internal to the foundation's files.
#pragma once

#include <string>
#include <vector>

#include "foundation/file_system_calls.h"
#include "foundation/files.h"
#include "foundation/text.h"

namespace lansong {

// A native path as the operations walk it: the folder `base`, opened as the system resolves it,
// then `levels` one at a time, each a folder itself and never a link, then the last `name`.
struct Route {
    bool usable = false;
    std::string base;
    // What the tree remembers, when the route is below its base.
    FolderTree::Memo* memo = nullptr;
    std::vector<std::string> levels;
    std::string name;
    bool endsWithSeparator = false;
};

// Below the base when the path starts with it and a separator follows it.
Route routeOf(const Text& base, const Text& path, FolderTree::Memo* memo);

// The folder that holds the route's last name; none when a level is missing, is no folder or is
// a link (`error` says why). Where folders stay open, each level below a tree's base is walked
// to once and then held for the tree, so that the files of a folder don't walk its path again;
// a level that the tree reached before and is missing now makes it forget what it holds.
os::HeldFolder openHolder(const Route& route, os::Error& error);

// The route's last name is a folder the tree made or found.
void markFolderReached(const Route& route);
// After a file could not be made in the folder that holds it: a folder that is gone makes the
// tree forget what it remembers, so that it is made again.
void forgetGoneFolder(const Route& route, os::Error error);

// The route's folders and then `name`, as a native path (for a part file's name).
std::string nativePathOf(const Route& route, const std::string& name);
// Removes trailing separators (but keeps a lone root) and says whether there were any.
bool cutTrailingSeparators(std::string& native);
// The last name of a native path.
std::string lastNameOf(const std::string& native);

}  // namespace lansong
