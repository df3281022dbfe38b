// A modal box that asks for one line of text: its prompt, an edit box, 确定 and 取消.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace lansong::win32 {

// The text typed, or nullopt when the box was cancelled or closed. `most` caps its length.
std::optional<std::wstring> askText(HWND owner, const std::wstring& title,
                                    const std::wstring& prompt, const std::wstring& current,
                                    std::size_t most);

}  // namespace lansong::win32
