// The program's message boxes, in front and wide enough (see message_box.h).
#include "views/win32/message_box.h"

#include <commctrl.h>

#include <algorithm>

namespace lansong::win32 {
namespace {

// What the box being opened on this thread asks for; the hook that shapes it is this thread's.
struct Shaping {
    HHOOK hook = nullptr;
    std::wstring title;
    std::vector<std::wstring> captions;
};
thread_local Shaping* shaping = nullptr;

int textWidth(HWND window, HFONT font, const std::wstring& text) {
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return size.cx;
}

// The box's push buttons, left to right.
std::vector<HWND> buttonsOf(HWND box) {
    std::vector<HWND> buttons;
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        ::GetClassNameW(child, name, 16);
        if (std::wstring(name) == L"Button") buttons.push_back(child);
    }
    std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) {
        RECT ra{};
        RECT rb{};
        ::GetWindowRect(a, &ra);
        ::GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });
    return buttons;
}

RECT placeIn(HWND box, HWND child) {
    RECT at{};
    ::GetWindowRect(child, &at);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&at), 2);
    return at;
}

// Renames and widens the buttons, then makes the box wide enough for them and for its title,
// keeping its middle where it was.
void shape(HWND box, const Shaping& wanted) {
    const std::vector<HWND> buttons = buttonsOf(box);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0));
    const int margin = ::GetSystemMetrics(SM_CXSMICON);
    int rowWidth = 0;
    int gap = -1;  // the box's own between two buttons
    std::vector<int> widths;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i < wanted.captions.size()) ::SetWindowTextW(buttons[i], wanted.captions[i].c_str());
        const RECT at = placeIn(box, buttons[i]);
        std::wstring caption(static_cast<std::size_t>(::GetWindowTextLengthW(buttons[i])) + 1,
                             L'\0');
        caption.resize(static_cast<std::size_t>(
            ::GetWindowTextW(buttons[i], caption.data(), static_cast<int>(caption.size()))));
        widths.push_back(std::max<int>(at.right - at.left, textWidth(box, font, caption) + margin));
        // The narrowest space the box left between two of them.
        if (i > 0) {
            const int space = static_cast<int>(at.left - placeIn(box, buttons[i - 1]).right);
            if (space > 0 && (gap < 0 || space < gap)) gap = space;
        }
        rowWidth += widths.back();
    }
    if (gap < 0) gap = margin / 2;
    if (!buttons.empty()) rowWidth += gap * static_cast<int>(buttons.size() - 1);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT captionFont = ::CreateFontIndirectW(&metrics.lfCaptionFont);
    // The caption holds the title, the close button and the frame's edges.
    const int titleWidth = textWidth(box, captionFont, wanted.title) +
                           3 * ::GetSystemMetrics(SM_CXSIZE) + 4 * ::GetSystemMetrics(SM_CXFRAME);
    ::DeleteObject(captionFont);

    RECT outer{};
    ::GetWindowRect(box, &outer);
    RECT inside{};
    ::GetClientRect(box, &inside);
    const int frame = (outer.right - outer.left) - inside.right;
    const int width = std::max<int>(
        {static_cast<int>(outer.right - outer.left), titleWidth, rowWidth + 2 * margin + frame});
    const int grown = width - (outer.right - outer.left);
    if (grown > 0) {
        ::SetWindowPos(box, nullptr, outer.left - grown / 2, outer.top, width,
                       outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The buttons in a row in the middle of the box, as the box puts them.
    ::GetClientRect(box, &inside);
    int left = (inside.right - rowWidth) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const RECT at = placeIn(box, buttons[i]);
        ::SetWindowPos(buttons[i], nullptr, left, at.top, widths[i], at.bottom - at.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        left += widths[i] + gap;
    }
}

constexpr UINT kShapeMessage = WM_APP + 40;
constexpr UINT_PTR kShapeSubclass = 40;

// The box lays itself out as it starts: it is shaped once that is done.
LRESULT CALLBACK shapedBox(HWND box, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
    if (message == kShapeMessage) {
        ::RemoveWindowSubclass(box, shapedBox, kShapeSubclass);
        shape(box, *reinterpret_cast<const Shaping*>(data));
        ::SetForegroundWindow(box);
        return 0;
    }
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(box, shapedBox, kShapeSubclass);
    return ::DefSubclassProc(box, message, w, l);
}

LRESULT CALLBACK beforeShown(int code, WPARAM w, LPARAM l) {
    Shaping* wanted = shaping;
    if (wanted == nullptr) return 0;
    const LRESULT next = ::CallNextHookEx(wanted->hook, code, w, l);
    if (code == HCBT_ACTIVATE) {
        ::UnhookWindowsHookEx(wanted->hook);
        shaping = nullptr;
        HWND box = reinterpret_cast<HWND>(w);
        ::SetWindowSubclass(box, shapedBox, kShapeSubclass, reinterpret_cast<DWORD_PTR>(wanted));
        ::PostMessageW(box, kShapeMessage, 0, 0);
    }
    return next;
}

}  // namespace

int messageBox(HWND owner, const std::wstring& text, const std::wstring& title, UINT type,
               const std::vector<std::wstring>& captions) {
    Shaping wanted{nullptr, title, captions};
    wanted.hook = ::SetWindowsHookExW(WH_CBT, beforeShown, nullptr, ::GetCurrentThreadId());
    Shaping* outer = shaping;
    if (wanted.hook != nullptr) shaping = &wanted;
    // Without an owner nothing holds it in front: the box stays on top of every window.
    const UINT front = MB_SETFOREGROUND | (owner == nullptr ? MB_TOPMOST | MB_TASKMODAL : 0);
    const int answer = ::MessageBoxW(owner, text.c_str(), title.c_str(), type | front);
    if (shaping == &wanted) {
        ::UnhookWindowsHookEx(wanted.hook);
    }
    shaping = outer;
    return answer;
}

}  // namespace lansong::win32
