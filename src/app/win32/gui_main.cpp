// lansong.exe: the desktop window on Windows.
#include <windows.h>

#include "views/win32/desktop_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    return lansong::win32::runDesktop(instance, show);
}
