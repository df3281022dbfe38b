// The window's children as the model's controls: which control a child window stands for, the
// kind the layout table gives it, and a child's text. Every room of the main window asks these.
#pragma once

#include <windows.h>

#include <string>

#include "model/control.h"
#include "model/window_layout.h"

namespace lansong::win32 {

// Each drawn control is a child window with this identifier.
inline int controlId(Control control) {
    return 1000 + static_cast<int>(control);
}

std::wstring windowText(HWND window);

// The control a child window stands for; false for the static captions.
bool controlOf(HWND child, Control& control);

ControlKind kindOf(Control control);

}  // namespace lansong::win32
