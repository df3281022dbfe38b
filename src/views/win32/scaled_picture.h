// A picture drawn for 96 DPI, redrawn smoothly at another size for a window at another DPI.
#pragma once

#include <windows.h>

namespace lansong::win32 {

// A new bitmap of `width` x `height` (the caller deletes it), or null when it can't be made.
HBITMAP scaledPicture(HBITMAP source, int width, int height);

}  // namespace lansong::win32
