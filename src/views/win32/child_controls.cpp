// Which control of the model a child window is, by its identifier, and a child's text.
#include "views/win32/child_controls.h"

namespace lansong::win32 {

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool controlOf(HWND child, Control& control) {
    const int index = ::GetDlgCtrlID(child) - controlId(Control::itemUrlBox);
    if (index < 0 || index >= static_cast<int>(kControlCount)) return false;
    control = static_cast<Control>(index);
    return true;
}

ControlKind kindOf(Control control) {
    const ControlPlace* place = placeOf(control);
    return place != nullptr ? place->kind : ControlKind::label;
}

}  // namespace lansong::win32
