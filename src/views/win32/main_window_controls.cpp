// The window's children made from the layout table: each kind's window class, style and first
// settings, and which of them the window subclasses. They are made without a place; the layout
// (main_window_layout.cpp) places them.
#include "views/win32/main_window.h"

#include <commctrl.h>

#include "views/win32/child_controls.h"
#include "views/win32/skin.h"
#include "views/win32/win32_text.h"

namespace lansong::win32 {
namespace {

constexpr int kCaptionId = 0xFFFF;

}  // namespace

// Children are made without a place; layOut gives them their places and fonts.
void MainWindow::buildControls() {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(window_, GWLP_HINSTANCE));
    const auto make = [&](const wchar_t* windowClass, DWORD style, DWORD extended, int id) {
        HWND made = ::CreateWindowExW(
            extended, windowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
            window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        // A new child goes below its siblings; the table wants later ones on top.
        ::SetWindowPos(made, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return made;
    };

    // The static captions come first, so the boxes that overlap their empty right ends lie on top.
    for (const CaptionPlace& caption : staticCaptions()) {
        HWND label = make(L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 0, kCaptionId);
        ::SetWindowTextW(label, wideOfUtf8(caption.caption).c_str());
        captions_.push_back(label);
    }

    for (const ControlPlace& place : controlPlaces()) {
        const wchar_t* windowClass = L"STATIC";
        DWORD style = 0;
        DWORD extended = 0;
        switch (place.kind) {
            case ControlKind::itemBox:
                windowClass = L"EDIT";
                style = WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                        ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL;
                extended = WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES;
                break;
            case ControlKind::logBox:
                // The engine's output: read-only, grey, and left out of the tab order.
                windowClass = L"EDIT";
                style = WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY;
                extended = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::checkBox:
                windowClass = L"BUTTON";
                style = WS_TABSTOP | BS_CHECKBOX;
                break;
            case ControlKind::radioButton:
                windowClass = L"BUTTON";
                style = WS_TABSTOP | BS_RADIOBUTTON;
                break;
            case ControlKind::lineBox:
                windowClass = L"EDIT";
                style = WS_TABSTOP | ES_AUTOHSCROLL;
                extended = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::button:
                windowClass = L"BUTTON";
                style = WS_TABSTOP |
                        (place.control == Control::startButton ? BS_OWNERDRAW : BS_PUSHBUTTON);
                break;
            case ControlKind::label:
                style =
                    SS_NOPREFIX | (place.control == Control::siteLabel ? SS_CENTER | SS_CENTERIMAGE
                                                                       : SS_LEFT | SS_CENTERIMAGE);
                break;
            case ControlKind::clickLabel:
                style = SS_NOPREFIX | SS_NOTIFY |
                        (place.control == Control::counterLabel ? SS_CENTER : SS_LEFT);
                break;
            case ControlKind::linkLabel:
                // Drawn here, over the window's gradient; a button takes the focus and Space.
                windowClass = L"BUTTON";
                style = WS_TABSTOP | BS_OWNERDRAW;
                break;
            case ControlKind::picture:
                // It takes clicks only with a chat to open.
                style = SS_BITMAP | (actions_.servicePictureClickable() ? SS_NOTIFY : 0);
                break;
            case ControlKind::progressBar:
                windowClass = PROGRESS_CLASSW;
                break;
        }
        HWND made = make(windowClass, style, extended, controlId(place.control));
        controls_[static_cast<std::size_t>(place.control)] = made;
        switch (place.kind) {
            case ControlKind::itemBox:
            case ControlKind::logBox:
                ::SendMessageW(made, EM_SETLIMITTEXT, 0, 0);  // no 32K limit
                break;
            case ControlKind::linkLabel:
                // A link with nowhere to go is not shown.
                if (actions_.linkAddress(place.control).empty()) ::ShowWindow(made, SW_HIDE);
                break;
            case ControlKind::progressBar:
                ::SendMessageW(made, PBM_SETRANGE32, 0, 100);
                ::SendMessageW(made, PBM_SETBARCOLOR, 0, colour(skinColours().progress));
                ::SendMessageW(made, PBM_SETBKCOLOR, 0, RGB(255, 255, 255));
                break;
            default:
                break;
        }
        if (place.kind == ControlKind::itemBox || place.kind == ControlKind::clickLabel ||
            place.kind == ControlKind::picture || place.kind == ControlKind::linkLabel) {
            ::SetWindowSubclass(made, controlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
        }
    }
}

}  // namespace lansong::win32
