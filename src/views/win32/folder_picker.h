// The folder chooser of Windows Vista and later (IFileOpenDialog picking folders): the
// Explorer view with its address bar, search and recent places, rather than the old tree.
#pragma once

#include <windows.h>

#include "foundation/text.h"

namespace lansong::win32 {

// The chosen folder as Text, or empty when the user cancels (or the dialog can't be had); it
// opens at `start` when that folder exists.
Text pickFolder(HWND owner, const Text& title, const Text& start);

}  // namespace lansong::win32
