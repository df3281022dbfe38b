// The program's message boxes: in front of every window (the user is waiting for them), with
// their title whole (a short message makes a narrow box, whose caption Windows cuts to "信…"),
// and, where asked, with buttons of their own words.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lansong::win32 {

// MessageBoxW's `type` and answer. `captions` renames the box's buttons in their order (MB_OK:
// OK; MB_YESNOCANCEL: Yes, No, Cancel; ...); each button grows to its caption.
int messageBox(HWND owner, const std::wstring& text, const std::wstring& title, UINT type,
               const std::vector<std::wstring>& captions = {});

}  // namespace lansong::win32
