// A modal box that asks for one line of text (see text_prompt.h).
#include "views/win32/text_prompt.h"

#include <cstdint>
#include <vector>

namespace lansong::win32 {
namespace {

constexpr WORD kPromptId = 100;
constexpr WORD kEditId = 101;

struct Asked {
    std::wstring current;
    std::size_t most = 0;
    std::wstring typed;
};

// An in-memory dialog template: the words go in as the layout wants them, one after another,
// each item on a DWORD boundary.
class Template {
public:
    void word(WORD value) { words_.push_back(value); }
    void dword(DWORD value) {
        word(LOWORD(value));
        word(HIWORD(value));
    }
    void text(const std::wstring& value) {
        for (const wchar_t c : value) word(static_cast<WORD>(c));
        word(0);
    }
    void align() {
        if (words_.size() % 2 != 0) word(0);
    }
    void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
              const std::wstring& caption) {
        align();
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);  // extended style
        for (const short value : {x, y, cx, cy}) word(static_cast<WORD>(value));
        word(id);
        word(0xFFFF);
        word(atom);
        text(caption);
        word(0);  // no creation data
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    std::vector<WORD> words_;
};

INT_PTR CALLBACK promptProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            ::SetWindowLongPtrW(box, DWLP_USER, lParam);
            const auto* asked = reinterpret_cast<const Asked*>(lParam);
            HWND edit = ::GetDlgItem(box, kEditId);
            ::SendMessageW(edit, EM_SETLIMITTEXT, asked->most, 0);
            ::SetWindowTextW(edit, asked->current.c_str());
            ::SendMessageW(edit, EM_SETSEL, 0, -1);
            ::SetForegroundWindow(box);
            ::SetFocus(edit);
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                auto* asked = reinterpret_cast<Asked*>(::GetWindowLongPtrW(box, DWLP_USER));
                HWND edit = ::GetDlgItem(box, kEditId);
                std::wstring typed(static_cast<std::size_t>(::GetWindowTextLengthW(edit)) + 1,
                                   L'\0');
                typed.resize(static_cast<std::size_t>(
                    ::GetWindowTextW(edit, typed.data(), static_cast<int>(typed.size()))));
                asked->typed = typed;
                ::EndDialog(box, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                ::EndDialog(box, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

std::optional<std::wstring> askText(HWND owner, const std::wstring& title,
                                    const std::wstring& prompt, const std::wstring& current,
                                    std::size_t most) {
    // Dialog units; the font's, so the box grows with the system's text size.
    constexpr short kWidth = 300, kHeight = 64, kMargin = 7, kButtonWidth = 50, kButtonHeight = 14;
    Template layout;
    layout.dword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    layout.dword(0);
    layout.word(4);  // items
    for (const short value : {short{0}, short{0}, kWidth, kHeight}) {
        layout.word(static_cast<WORD>(value));
    }
    layout.word(0);  // no menu
    layout.word(0);  // the dialog class
    layout.text(title);
    layout.word(9);
    layout.text(L"MS Shell Dlg");
    layout.item(SS_LEFT | SS_NOPREFIX, kMargin, kMargin, kWidth - 2 * kMargin, 10, kPromptId,
                0x0082, prompt);
    layout.item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kMargin, 20, kWidth - 2 * kMargin, 13,
                kEditId, 0x0081, L"");
    const short buttonsY = kHeight - kMargin - kButtonHeight;
    layout.item(BS_DEFPUSHBUTTON | WS_TABSTOP, kWidth - 2 * (kMargin + kButtonWidth) + 3, buttonsY,
                kButtonWidth, kButtonHeight, IDOK, 0x0080, L"确定");
    layout.item(BS_PUSHBUTTON | WS_TABSTOP, kWidth - kMargin - kButtonWidth, buttonsY, kButtonWidth,
                kButtonHeight, IDCANCEL, 0x0080, L"取消");
    Asked asked{current, most, {}};
    const INT_PTR answer =
        ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), layout.get(), owner, promptProc,
                                  reinterpret_cast<LPARAM>(&asked));
    if (answer != IDOK) return std::nullopt;
    return asked.typed;
}

}  // namespace lansong::win32
