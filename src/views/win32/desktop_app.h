// lansong.exe: the window on Windows, from start to end.
#pragma once

#include <windows.h>

namespace lansong::win32 {

// The program: the one-instance test, the window, the update notice, the save folder and the
// tray icon, then the message loop. With "--screenshot FILE" it draws the window once, saves it
// as a PNG and ends. Returns the exit status.
int runDesktop(HINSTANCE instance, int show);

}  // namespace lansong::win32
