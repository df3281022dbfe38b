#include "views/win32/main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "foundation/numbers.h"
#include "foundation/program_place.h"
#include "model/browser_extension_guide.h"
#include "model/desktop_settings.h"
#include "model/input_box_rules.h"
#include "model/job_failures.h"
#include "model/log_text.h"
#include "model/option_interlocks.h"
#include "model/settings.h"
#include "model/startup.h"
#include "model/window_layout.h"
#include "views/win32/dpi.h"
#include "views/win32/folder_picker.h"
#include "views/win32/message_box.h"
#include "views/win32/scaled_picture.h"
#include "views/win32/text_prompt.h"
#include "views/win32/win32_text.h"
#include "views/win32/window_fit.h"

namespace lansong::win32 {
namespace {

constexpr UINT kTrayMessage = WM_APP + 3;
constexpr UINT kTrayId = 1;
constexpr int kMenuBase = 2000;
// The failures' entries, above the menu's own.
constexpr int kShowFailuresId = 1900;
constexpr int kCopyFailuresId = 1901;
constexpr int kRetryFailedId = 1902;
constexpr int kOpenJobFolderId = 1903;
// The log tick's timer, and how often at most a log takes new lines.
constexpr UINT_PTR kLogTimerId = 1;
constexpr UINT kLogTickMs = 50;
// The failures a message box lists; the copy holds them all.
constexpr std::size_t kFailuresShown = 30;
constexpr int kCaptionId = 0xFFFF;
constexpr UINT_PTR kSubclassId = 1;
// A fixed size: the controls sit at fixed places inside it.
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kWindowExtendedStyle = WS_EX_CONTROLPARENT;
// A line box the user can't type into, as the Qt skin shows it: pale, its text still dark.
constexpr COLORREF kReadOnlyBackground = RGB(0xf2, 0xf5, 0xf8);
// Windows' own link blue; the system colour for it is a pale grey under wine.
constexpr COLORREF kLinkColour = RGB(0x00, 0x66, 0xcc);

COLORREF colour(Rgb rgb) {
    return RGB(rgb.red, rgb.green, rgb.blue);
}

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The control a child window stands for; false for the static captions.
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

bool fontExists(const wchar_t* family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, family, LF_FACESIZE);
    bool found = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(
        screen, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM flag) -> int {
            *reinterpret_cast<bool*>(flag) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

HFONT makeFont(int pixels, bool bold, bool underline = false) {
    std::wstring family = L"MS Shell Dlg 2";
    for (const char* candidate : windowFontFamilies()) {
        const std::wstring wide = wideOfUtf8(candidate);
        if (fontExists(wide.c_str())) {
            family = wide;
            break;
        }
    }
    return ::CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, family.c_str());
}

}  // namespace

MainWindow::MainWindow(MainWindowModel& model, MenuActions& actions, JobHandlers handlers)
    : model_(model),
      actions_(actions),
      handlers_(std::move(handlers)),
      relay_(std::make_unique<WindowRelay>(
          model, [this](Control control, Property property) { applyChange(control, property); })),
      chooseFolder_(pickFolder) {}

// The relay goes first: no change may reach the controls while they are being destroyed.
MainWindow::~MainWindow() {
    relay_.reset();
    if (window_ != nullptr) ::DestroyWindow(window_);
    if (menu_ != nullptr) ::DestroyMenu(menu_);
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(startFont_),
          static_cast<HGDIOBJ>(siteFont_), static_cast<HGDIOBJ>(linkFont_),
          static_cast<HGDIOBJ>(logBrush_), static_cast<HGDIOBJ>(boxBrush_),
          static_cast<HGDIOBJ>(readOnlyBrush_), static_cast<HGDIOBJ>(scaledPicture_)}) {
        if (object != nullptr) ::DeleteObject(object);
    }
    for (HFONT font : optionFonts_) ::DeleteObject(font);
}

bool MainWindow::create(HINSTANCE instance, HICON icon, HBITMAP servicePicture,
                        std::optional<ScreenPoint> remembered) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hIconSm = icon;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return false;
    }

    // Made where the placement rule puts it, then laid out at the scale it gives there.
    servicePicture_ = servicePicture;
    const std::vector<MonitorArea> monitors = desktopMonitors(kWindowStyle, kWindowExtendedStyle);
    const WindowPlacement placed = placeWindow(monitors, remembered);
    const std::wstring title = wideOfUtf8(settings::applicationTitle);
    window_ = ::CreateWindowExW(kWindowExtendedStyle, kWindowClass, title.c_str(), kWindowStyle,
                                placed.outer.x, placed.outer.y, placed.outer.width,
                                placed.outer.height, nullptr, nullptr, instance, this);
    if (window_ == nullptr) return false;
    relay_->attach(window_);
    taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
    taskbar_ = std::make_unique<TaskbarButton>(window_);

    const SkinColours& skin = skinColours();
    logBrush_ = ::CreateSolidBrush(colour(skin.logBackground));
    boxBrush_ = ::CreateSolidBrush(RGB(255, 255, 255));
    readOnlyBrush_ = ::CreateSolidBrush(kReadOnlyBackground);
    buildControls();
    // The DPI the system gives the window itself decides, on the monitor the placement chose.
    monitorDpi_ = dpiOf(window_);
    layOut(monitors.empty() ? monitorDpi_
                            : fittingDpi(monitors[placed.monitor].work, monitorDpi_, kWindowStyle,
                                         kWindowExtendedStyle));
    fitToInside(placed.outer.x, placed.outer.y);
    buildMenu();
    applyAll();
    // The options' captions are there now: they are measured against their places.
    keepOptionsWhole();
    // Files, links and text dropped on the item box reach it through OLE; without OLE (not
    // initialised on this thread) files still come as WM_DROPFILES.
    auto* target = new ItemBoxDropTarget(
        [this](const std::vector<Text>& paths) { takeDroppedPaths(paths); },
        [this](const std::wstring& text) { takeDroppedText(model_, *this, textOfWide(text)); });
    if (SUCCEEDED(::RegisterDragDrop(child(Control::itemUrlBox), target))) {
        dropTarget_ = target;
    } else {
        target->Release();
        ::DragAcceptFiles(child(Control::itemUrlBox), TRUE);
    }
    return true;
}

void MainWindow::show(int how) {
    ::ShowWindow(window_, how);
    ::UpdateWindow(window_);
}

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

// Rounded down: a caption laid out to fill its box never grows past it at a DPI between steps.
void MainWindow::makeFonts(UINT dpi) {
    const auto pixels = [dpi](int size) {
        return std::max(1, size * static_cast<int>(dpi) / static_cast<int>(kBaseDpi));
    };
    font_ = makeFont(pixels(kWindowFontPixels), false);
    startFont_ = makeFont(pixels(kStartFontPixels), true);
    siteFont_ = makeFont(pixels(kSiteFontPixels), true);
    linkFont_ = makeFont(pixels(kWindowFontPixels), false, true);
}

// Places, sizes and fonts scale with the DPI; the old fonts go once no child uses them.
void MainWindow::layOut(UINT dpi) {
    const std::array<HFONT, 4> oldFonts = {font_, startFont_, siteFont_, linkFont_};
    dpi_ = dpi;
    makeFonts(dpi);
    const auto put = [this](HWND widget, const RECT& at, HFONT font) {
        ::SetWindowPos(widget, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(widget, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    };
    const std::vector<CaptionPlace>& captions = staticCaptions();
    for (std::size_t i = 0; i < captions.size() && i < captions_.size(); ++i) {
        const CaptionPlace& caption = captions[i];
        put(captions_[i], scaledPlace(caption.x, caption.y, caption.width, caption.height, dpi),
            font_);
    }
    for (const ControlPlace& place : controlPlaces()) {
        const RECT at = scaledPlace(place.x, place.y, place.width, place.height, dpi);
        HFONT font = font_;
        if (place.control == Control::siteLabel) font = siteFont_;
        if (place.control == Control::startButton) font = startFont_;
        if (place.kind == ControlKind::linkLabel) font = linkFont_;
        if (place.kind == ControlKind::picture) placePicture(at);
        put(child(place.control), at, font);
    }
    background_.resize(scaled(kWindowWidth, dpi), scaled(kWindowHeight, dpi));
    keepOptionsWhole();
    for (HFONT old : oldFonts) {
        if (old != nullptr) ::DeleteObject(old);
    }
    ::RedrawWindow(window_, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

// Glyphs do not shrink exactly with their size: an option whose caption would be cut at a DPI
// between the usual steps takes a font a pixel smaller, as often as it needs. Its box is drawn
// at the monitor's DPI whatever the layout's: where that is taller than its place, the place
// grows about its middle.
void MainWindow::keepOptionsWhole() {
    const UINT dpi = dpi_;
    std::vector<HFONT> old = std::move(optionFonts_);
    optionFonts_.clear();
    for (const ControlPlace& place : controlPlaces()) {
        if (place.kind != ControlKind::checkBox && place.kind != ControlKind::radioButton) continue;
        HWND option = child(place.control);
        ::SendMessageW(option, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        RECT at = scaledPlace(place.x, place.y, place.width, place.height, dpi);
        const auto ideal = [option] {
            SIZE size{};
            ::SendMessageW(option, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&size));
            return size;
        };
        for (int pixels =
                 kWindowFontPixels * static_cast<int>(dpi) / static_cast<int>(kBaseDpi) - 1;
             pixels > 1 && ideal().cx > at.right - at.left; --pixels) {
            HFONT smaller = makeFont(pixels, false);
            optionFonts_.push_back(smaller);
            ::SendMessageW(option, WM_SETFONT, reinterpret_cast<WPARAM>(smaller), FALSE);
        }
        const LONG height = ideal().cy;
        if (height > at.bottom - at.top) {
            at.top -= (height - (at.bottom - at.top)) / 2;
            at.bottom = at.top + height;
        }
        ::SetWindowPos(option, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (HFONT font : old) ::DeleteObject(font);
}

// A bitmap control takes the size of its bitmap, so the picture is set before the place.
void MainWindow::placePicture(const RECT& place) {
    HWND picture = child(Control::servicePicture);
    if (servicePicture_ == nullptr || picture == nullptr) return;
    HBITMAP shown = servicePicture_;
    HBITMAP scaledOne = nullptr;
    if (dpi_ != kBaseDpi) {
        scaledOne =
            scaledPicture(servicePicture_, place.right - place.left, place.bottom - place.top);
        if (scaledOne != nullptr) shown = scaledOne;
    }
    ::SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
    if (scaledPicture_ != nullptr) ::DeleteObject(scaledPicture_);
    scaledPicture_ = scaledOne;
}

// The system suggests where the window goes at its new DPI; it goes there inside the monitor's
// work area, at the largest scale up to the DPI's that fits.
void MainWindow::onDpiChanged(UINT dpi, const RECT& suggested) {
    monitorDpi_ = dpi;
    const WindowPlacement placed =
        placementAfterDpiChange(suggested, dpi, kWindowStyle, kWindowExtendedStyle);
    layOut(layoutDpiOf(placed));
    fitToInside(placed.outer.x, placed.outer.y);
}

// The frame's size at the DPI comes from the system; where its frame is drawn otherwise, the
// inside it really leaves decides.
void MainWindow::fitToInside(int left, int top) {
    const int width = scaled(kWindowWidth, dpi_);
    const int height = scaled(kWindowHeight, dpi_);
    RECT outer = outerRectOfPixels(width, height, kWindowStyle, kWindowExtendedStyle, monitorDpi_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ::SetWindowPos(window_, nullptr, left, top, outer.right - outer.left,
                       outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT inside{};
        ::GetClientRect(window_, &inside);
        if (inside.right == width && inside.bottom == height) return;
        outer.right += width - inside.right;
        outer.bottom += height - inside.bottom;
    }
}

LayoutReport MainWindow::layoutReport() const {
    LayoutReport report;
    report.dpi = dpi_;
    RECT inside{};
    ::GetClientRect(window_, &inside);
    report.width = inside.right;
    report.height = inside.bottom;
    ::GetWindowRect(window_, &report.outer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        report.work = monitor.rcWork;
    }
    const auto placeOfChild = [this](HWND widget) {
        RECT at{};
        ::GetWindowRect(widget, &at);
        ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&at), 2);
        return at;
    };
    constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    constexpr UINT kLines = DT_WORDBREAK | DT_NOPREFIX;
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        const RECT at = placeOfChild(captions_[i]);
        report.places.push_back(
            {"caption" + std::to_string(i + 1), at,
             textInk(captions_[i], font_, windowText(captions_[i]), at, DT_LEFT | kLine)});
    }
    for (const ControlPlace& place : controlPlaces()) {
        HWND widget = child(place.control);
        const RECT at = placeOfChild(widget);
        RECT ink = at;
        switch (place.kind) {
            case ControlKind::label:
                ink = place.control == Control::siteLabel
                          ? textInk(widget, siteFont_, windowText(widget), at, DT_CENTER | kLine)
                          : textInk(widget, font_, windowText(widget), at, DT_LEFT | kLine);
                break;
            case ControlKind::clickLabel:
                ink = textInk(
                    widget, font_, windowText(widget), at,
                    (place.control == Control::counterLabel ? DT_CENTER : DT_LEFT) | kLines);
                break;
            case ControlKind::linkLabel:
                ink = textInk(widget, linkFont_, windowText(widget), at, DT_LEFT | kLine);
                break;
            case ControlKind::checkBox:
            case ControlKind::radioButton: {
                // The button's own measure of its box and caption.
                SIZE ideal{};
                if (::SendMessageW(widget, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) !=
                    0) {
                    const int top = at.top + (at.bottom - at.top - ideal.cy) / 2;
                    ink = {at.left, top, at.left + ideal.cx, top + ideal.cy};
                }
                break;
            }
            default:
                break;
        }
        report.places.push_back({controlName(place.control), at, ink});
    }
    return report;
}

void MainWindow::buildMenu() {
    // A menu of the choices where the mouse is, under what they answer, the current one ticked.
    actions_.setPicker([this](const Text&, const Text& prompt, const std::vector<Text>& captions,
                              std::size_t current) {
        HMENU choices = ::CreatePopupMenu();
        ::AppendMenuW(choices, MF_STRING | MF_GRAYED, 0, wideText(prompt).c_str());
        ::AppendMenuW(choices, MF_SEPARATOR, 0, nullptr);
        for (std::size_t i = 0; i < captions.size(); ++i) {
            ::AppendMenuW(choices, MF_STRING | (i == current ? MF_CHECKED : 0), i + 1,
                          wideText(captions[i]).c_str());
        }
        POINT at{};
        ::GetCursorPos(&at);
        const BOOL picked = ::TrackPopupMenu(choices, TPM_LEFTALIGN | TPM_RETURNCMD, at.x, at.y, 0,
                                             window_, nullptr);
        ::DestroyMenu(choices);
        return picked > 0 ? std::optional<std::size_t>(static_cast<std::size_t>(picked - 1))
                          : std::nullopt;
    });
    actions_.setTextAsker([this](const Text& title, const Text& prompt, const Text& current) {
        constexpr std::size_t kMostCharacters = 1024;
        const std::optional<std::wstring> typed =
            askText(window_, wideText(title), wideText(prompt), wideText(current), kMostCharacters);
        return typed ? std::optional<Text>(textOfWide(*typed)) : std::nullopt;
    });
    actions_.setJobContinuer([this] { chooseJobToContinue(); });
    actions_.setExtensionGuide([this] { showExtensionGuide(); });
    menu_ = ::CreatePopupMenu();
    ::AppendMenuW(menu_, MF_STRING, kShowFailuresId, wideText(showFailuresCaption()).c_str());
    ::AppendMenuW(menu_, MF_STRING, kCopyFailuresId,
                  wideText(copyFailedAddressesCaption()).c_str());
    ::AppendMenuW(menu_, MF_STRING, kRetryFailedId, wideText(retryFailedCaption()).c_str());
    ::AppendMenuW(menu_, MF_STRING, kOpenJobFolderId, wideText(openJobFolderCaption()).c_str());
    ::AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    enableFailureEntries();
    const std::vector<MenuEntry>& entries = actions_.menuEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].separator) {
            ::AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuW(menu_, MF_STRING, kMenuBase + i, wideText(entries[i].caption).c_str());
        }
    }
}

bool MainWindow::installTrayIcon(HICON icon) {
    trayIcon_ = icon;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kTrayId;
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = icon;
    lstrcpynW(data.szTip, wideText(trayTip()).c_str(), ARRAYSIZE(data.szTip));
    return ::Shell_NotifyIconW(NIM_ADD, &data) != 0;
}

// The tray icon's balloon; a click on it opens the job folder.
void MainWindow::showNotice(const JobEndNotice& notice) {
    lastNotice_ = notice;
    if (trayIcon_ == nullptr) return;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kTrayId;
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO;
    lstrcpynW(data.szInfoTitle, wideText(notice.title).c_str(), ARRAYSIZE(data.szInfoTitle));
    lstrcpynW(data.szInfo, wideText(notice.message).c_str(), ARRAYSIZE(data.szInfo));
    ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void MainWindow::bringForward() {
    if (!::IsWindowVisible(window_)) ::ShowWindow(window_, SW_SHOW);
    if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
    ::SetForegroundWindow(window_);
    ::BringWindowToTop(window_);
}

void MainWindow::popUpMenu(POINT screen) {
    enableFailureEntries();
    ::TrackPopupMenu(menu_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x + kMenuOffset,
                     screen.y + kMenuOffset, 0, window_, nullptr);
}

LRESULT CALLBACK MainWindow::windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(window, message, w, l);
    return self->handle(message, w, l);
}

LRESULT MainWindow::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case kRelayMessage:
            if (relay_) relay_->drain();
            return 0;
        case kForwardMessage:
            bringForward();
            return 0;
        case WM_COPYDATA:
            return takeCopiedData(*reinterpret_cast<const COPYDATASTRUCT*>(l));
        case kTrayMessage:
            onTray(l);
            return 0;
        case WM_COMMAND:
            onCommand(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
            return 0;
        case WM_TIMER:
            if (w != kLogTimerId) break;
            ::KillTimer(window_, kLogTimerId);
            logTicking_ = false;
            showDueLogs();
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            return colourOf(reinterpret_cast<HWND>(l), reinterpret_cast<HDC>(w));
        case WM_ERASEBKGND:
            background_.paint(reinterpret_cast<HDC>(w));
            return 1;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            Control which{};
            if (!controlOf(item->hwndItem, which)) break;
            if (which == Control::startButton) {
                drawStartButton(*item);
                return TRUE;
            }
            if (kindOf(which) == ControlKind::linkLabel) {
                drawLink(*item);
                return TRUE;
            }
            break;
        }
        case WM_DPICHANGED:
            onDpiChanged(HIWORD(w), *reinterpret_cast<const RECT*>(l));
            return 0;
        case WM_RBUTTONDOWN: {
            POINT at = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            ::ClientToScreen(window_, &at);
            popUpMenu(at);
            return 0;
        }
        case WM_ACTIVATE:
            // The focus comes back to the control that had it, as in a dialog.
            if (LOWORD(w) == WA_INACTIVE) {
                focusBeforeDeactivation_ = ::GetFocus();
            } else if (focusBeforeDeactivation_ != nullptr &&
                       ::IsChild(window_, focusBeforeDeactivation_)) {
                ::SetFocus(focusBeforeDeactivation_);
                return 0;
            }
            break;
        case WM_CLOSE:
            if (rememberPlace_) {
                RECT at{};
                ::GetWindowRect(window_, &at);
                rememberWindowPosition({at.left, at.top});
            }
            ::DestroyWindow(window_);
            return 0;
        case WM_DESTROY: {
            if (dropTarget_ != nullptr) {
                ::RevokeDragDrop(child(Control::itemUrlBox));
                dropTarget_->Release();
                dropTarget_ = nullptr;
            }
            NOTIFYICONDATAW data{};
            data.cbSize = sizeof data;
            data.hWnd = window_;
            data.uID = kTrayId;
            ::Shell_NotifyIconW(NIM_DELETE, &data);
            ::PostQuitMessage(0);
            return 0;
        }
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = nullptr;
            break;
        default:
            // The shell was restarted: the tray icon must be added again.
            if (message == taskbarCreated_ && taskbarCreated_ != 0 && trayIcon_ != nullptr) {
                installTrayIcon(trayIcon_);
                return 0;
            }
            if (message == TaskbarButton::createdMessage() && message != 0) {
                taskbar_->onCreated();
                if (jobWatch_.running()) taskbar_->showProgress(jobWatch_.percent());
                return 0;
            }
            break;
    }
    return ::DefWindowProcW(window_, message, w, l);
}

LRESULT CALLBACK MainWindow::controlProc(HWND control, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                         DWORD_PTR self) {
    Control which{};
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(control, controlProc, kSubclassId);
    if (message != WM_NCDESTROY && controlOf(control, which)) {
        return reinterpret_cast<MainWindow*>(self)->handleControl(control, which, message, w, l);
    }
    return ::DefSubclassProc(control, message, w, l);
}

LRESULT MainWindow::handleControl(HWND control, Control which, UINT message, WPARAM w, LPARAM l) {
    POINT at{};
    ::GetCursorPos(&at);
    if (which == Control::itemUrlBox) {
        switch (message) {
            case WM_LBUTTONDBLCLK:
                onItemBoxDoubleClick(model_);
                return 0;
            case WM_DROPFILES:
                takeDrop(reinterpret_cast<HDROP>(w));
                return 0;
            case WM_KEYDOWN:
                // Ctrl+Return starts the job, as a click on the start button would.
                if (w == VK_RETURN && ::GetKeyState(VK_CONTROL) < 0) {
                    if (model_.enabled(Control::startButton) && handlers_.start) handlers_.start();
                    return 0;
                }
                return ::DefSubclassProc(control, message, w, l);
            case WM_CHAR:
                // The line feed that Ctrl+Return types is not a line break of the list.
                if (w == L'\n' && ::GetKeyState(VK_CONTROL) < 0) return 0;
                return ::DefSubclassProc(control, message, w, l);
            default:
                return ::DefSubclassProc(control, message, w, l);
        }
    }
    // Links are buttons: they click as buttons do, under a hand.
    if (kindOf(which) == ControlKind::linkLabel) {
        if (message == WM_SETCURSOR) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        if (message == WM_RBUTTONDOWN) {
            popUpMenu(at);
            return 0;
        }
        return ::DefSubclassProc(control, message, w, l);
    }
    // The clickable labels and the picture: each its own left-button action; the right button
    // acts as on the window.
    switch (message) {
        case WM_LBUTTONDOWN:
            switch (which) {
                case Control::servicePicture:
                    actions_.openServiceChat();
                    break;
                case Control::counterLabel:
                    actions_.openShopFavourites();
                    break;
                case Control::tipsLabel:
                    actions_.showHelp();
                    break;
                case Control::contactLabel:
                    popUpMenu(at);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_RBUTTONDOWN:
            popUpMenu(at);
            return 0;
        case WM_SETCURSOR: {
            // Only what opens something shows the hand.
            const bool opens =
                (which != Control::servicePicture || actions_.servicePictureClickable()) &&
                (which != Control::counterLabel || actions_.counterClickable());
            const wchar_t* cursor = which == Control::tipsLabel ? IDC_HELP
                                    : opens                     ? IDC_HAND
                                                                : IDC_ARROW;
            ::SetCursor(::LoadCursorW(nullptr, cursor));
            return TRUE;
        }
        default:
            return ::DefSubclassProc(control, message, w, l);
    }
}

void MainWindow::onCommand(int id, int code, HWND from) {
    if (from == nullptr) {
        switch (id) {
            case kShowFailuresId:
                showFailures();
                return;
            case kCopyFailuresId:
                copyFailedAddresses();
                return;
            case kRetryFailedId:
                retryFailed();
                return;
            case kOpenJobFolderId:
                openJobFolder();
                return;
            default:
                break;
        }
    }
    if (from == nullptr && id >= kMenuBase) {
        const std::vector<MenuEntry>& entries = actions_.menuEntries();
        const auto index = static_cast<std::size_t>(id - kMenuBase);
        if (index < entries.size() && !entries[index].separator) {
            actions_.run(entries[index].command);
        }
        return;
    }
    Control which{};
    if (from == nullptr || !controlOf(from, which)) return;
    if (which == Control::itemUrlBox) {
        if (code == EN_CHANGE && !applying_) {
            model_.setText(Control::itemUrlBox, textOfWide(windowText(from)));
        } else if (code == EN_SETFOCUS) {
            onItemBoxFocusIn(model_);
        } else if (code == EN_KILLFOCUS) {
            onItemBoxFocusOut(model_);
        }
        return;
    }
    if (code != BN_CLICKED) return;
    switch (kindOf(which)) {
        case ControlKind::checkBox:
            // The model takes the click, handler included; the box follows the model.
            clickCheckBox(model_, which);
            return;
        case ControlKind::radioButton:
            selectPackageChoice(model_, which);
            return;
        case ControlKind::linkLabel:
            actions_.opener().openAddress(actions_.linkAddress(which));
            return;
        default:
            break;
    }
    switch (which) {
        case Control::browseButton:
            chooseSaveFolder();
            break;
        case Control::openFolderButton:
            actions_.opener().shellOpen(model_.text(Control::saveFolderBox));
            break;
        case Control::startButton:
            if (handlers_.start) handlers_.start();
            break;
        default:
            break;
    }
}

void MainWindow::onTray(LPARAM event) {
    switch (LOWORD(event)) {
        case NIN_BALLOONUSERCLICK:
            if (lastNotice_ && !lastNotice_->folder.empty()) {
                actions_.opener().shellOpen(lastNotice_->folder);
            }
            break;
        case WM_LBUTTONDBLCLK:
            if (::IsWindowVisible(window_)) {
                ::ShowWindow(window_, SW_HIDE);
            } else {
                ::ShowWindow(window_, SW_SHOW);
                ::SetForegroundWindow(window_);
            }
            break;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU: {
            // The window comes to the front first, so the menu closes when the user clicks
            // elsewhere; the empty message after it makes the shell let go of the menu.
            POINT at{};
            ::GetCursorPos(&at);
            ::SetForegroundWindow(window_);
            enableFailureEntries();
            ::TrackPopupMenu(menu_, TPM_RIGHTALIGN | TPM_RIGHTBUTTON, at.x - kTrayMenuOffset,
                             at.y - kTrayMenuOffset, 0, window_, nullptr);
            ::PostMessageW(window_, WM_NULL, 0, 0);
            break;
        }
        default:
            break;
    }
}

void MainWindow::chooseSaveFolder() {
    const Text chosen =
        chooseFolder_(window_, folderChooserTitle(), model_.text(Control::saveFolderBox));
    // A cancelled chooser gives nothing and changes nothing; a chosen one is remembered.
    takeChosenSaveFolder(model_, chosen);
}

void MainWindow::chooseJobToContinue() {
    const Text chosen =
        chooseFolder_(window_, continueChooserTitle(), model_.text(Control::saveFolderBox));
    if (!chosen.empty() && handlers_.continueJob) handlers_.continueJob(chosen);
}

void MainWindow::takeDrop(HDROP drop) {
    std::vector<Text> paths;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(textOfNativePath(utf8OfWide(path)));
    }
    ::DragFinish(drop);
    takeDroppedPaths(paths);
}

void MainWindow::takeDroppedPaths(const std::vector<Text>& paths) {
    const Text jobFolder = droppedJobFolder(paths);
    if (!jobFolder.empty() && handlers_.continueJob) {
        handlers_.continueJob(jobFolder);
        return;
    }
    takeDroppedFiles(model_, *this, dropTextOf(paths));
}

bool MainWindow::itemBoxHasFocus() const {
    return ::GetFocus() == child(Control::itemUrlBox);
}

void MainWindow::focusItemBox() {
    ::SetFocus(child(Control::itemUrlBox));
}

// Captions, labels and option boxes fill themselves with the window's gradient under them; the
// logs keep their grey and the edit boxes their white (pale when they can't be typed into).
LRESULT MainWindow::colourOf(HWND control, HDC dc) {
    const SkinColours& skin = skinColours();
    Control which{};
    const bool named = controlOf(control, which);
    const ControlKind kind = named ? kindOf(which) : ControlKind::label;
    if (kind == ControlKind::logBox) {
        ::SetBkColor(dc, colour(skin.logBackground));
        ::SetTextColor(dc, colour(skin.text));
        return reinterpret_cast<LRESULT>(logBrush_);
    }
    if (kind == ControlKind::itemBox || kind == ControlKind::lineBox) {
        const bool readOnly = (::GetWindowLongPtrW(control, GWL_STYLE) & ES_READONLY) != 0;
        ::SetBkColor(dc, readOnly ? kReadOnlyBackground : RGB(255, 255, 255));
        ::SetTextColor(dc, colour(skin.text));
        return reinterpret_cast<LRESULT>(readOnly ? readOnlyBrush_ : boxBrush_);
    }
    Rgb text = named ? skin.text : skin.caption;
    if (named) {
        switch (which) {
            case Control::siteLabel:
                text = skin.site;
                break;
            case Control::counterLabel:
                text = skin.counter;
                break;
            case Control::tipsLabel:
                text = skin.tips;
                break;
            case Control::statusLabel:
                text = skin.status;
                break;
            default:
                break;
        }
    }
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colour(text));
    return reinterpret_cast<LRESULT>(background_.brushUnder(control, dc));
}

void MainWindow::drawStartButton(const DRAWITEMSTRUCT& item) {
    const SkinColours& skin = skinColours();
    const bool enabled = (item.itemState & ODS_DISABLED) == 0;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    RECT area = item.rcItem;
    HDC dc = item.hDC;
    if (!enabled) {
        HBRUSH flat = ::CreateSolidBrush(colour(skin.startDisabled));
        ::FillRect(dc, &area, flat);
        ::DeleteObject(flat);
    } else {
        fillGradient(dc, area, pressed ? skin.startBottom : skin.startTop, skin.startBottom);
    }
    HBRUSH border = ::CreateSolidBrush(colour(skin.startBorder));
    ::FrameRect(dc, &area, border);
    ::DeleteObject(border);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colour(skin.startText));
    HGDIOBJ old = ::SelectObject(dc, startFont_);
    const std::wstring caption = windowText(item.hwndItem);
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &area,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    if ((item.itemState & ODS_FOCUS) != 0) {
        RECT focus = area;
        ::InflateRect(&focus, -scaled(3, dpi_), -scaled(3, dpi_));
        ::DrawFocusRect(dc, &focus);
    }
}

// A link: underlined blue text over the window's gradient.
void MainWindow::drawLink(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    ::FillRect(dc, &item.rcItem, background_.brushUnder(item.hwndItem, dc));
    const std::wstring caption = windowText(item.hwndItem);
    RECT area = item.rcItem;
    constexpr UINT kFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kLinkColour);
    HGDIOBJ old = ::SelectObject(dc, linkFont_);
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &area, kFormat);
    ::SelectObject(dc, old);
    if ((item.itemState & ODS_FOCUS) != 0) {
        RECT focus = textInk(item.hwndItem, linkFont_, caption, item.rcItem, kFormat);
        ::InflateRect(&focus, 1, 0);
        ::DrawFocusRect(dc, &focus);
    }
}

void MainWindow::applyAll() {
    forEveryProperty(
        [this](Control control, Property property) { applyChange(control, property); });
}

void MainWindow::applyChange(Control control, Property property) {
    if (window_ == nullptr) return;
    if (control == Control::mainWindow) {
        if (property == Property::text) {
            ::SetWindowTextW(window_, wideText(model_.text(Control::mainWindow)).c_str());
        }
        followJob(control, property);
        return;
    }
    HWND widget = child(control);
    if (widget == nullptr) return;
    applying_ = true;
    switch (property) {
        case Property::text:
            applyText(control);
            break;
        case Property::checked:
            if (kindOf(control) == ControlKind::checkBox ||
                kindOf(control) == ControlKind::radioButton) {
                ::SendMessageW(widget, BM_SETCHECK,
                               model_.checked(control) ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            break;
        case Property::enabled:
            // A line box that can't be typed into stays readable: read-only, not greyed.
            if (kindOf(control) == ControlKind::lineBox) {
                ::SendMessageW(widget, EM_SETREADONLY, model_.enabled(control) ? FALSE : TRUE, 0);
            } else {
                ::EnableWindow(widget, model_.enabled(control));
            }
            break;
        case Property::number:
            if (control == Control::progressBar) {
                ::SendMessageW(widget, PBM_SETPOS, model_.number(control), 0);
            }
            break;
    }
    applying_ = false;
    followJob(control, property);
}

// The taskbar button shows a running job's progress and flashes at its end.
void MainWindow::followJob(Control control, Property property) {
    switch (jobWatch_.onChange(model_, control, property)) {
        case JobProgressWatch::Event::progress:
            taskbar_->showProgress(jobWatch_.percent());
            break;
        case JobProgressWatch::Event::ended:
            taskbar_->clearProgress();
            taskbar_->flashUnlessActive();
            // Told once for each job that ended; a job that could not begin has no end.
            if (const std::optional<MainWindowModel::JobEnd> end = model_.jobEnd();
                end && end->serial != noticesTold_) {
                noticesTold_ = end->serial;
                showNotice(jobEndNotice(end->summary));
            }
            break;
        case JobProgressWatch::Event::none:
            break;
    }
}

void MainWindow::applyText(Control control) {
    // A log takes only its new lines, never its whole text.
    if (kindOf(control) == ControlKind::logBox) {
        applyLogText(control);
        return;
    }
    HWND widget = child(control);
    const Text text = model_.text(control);
    switch (kindOf(control)) {
        case ControlKind::itemBox: {
            if (textOfWide(windowText(widget)) == text) return;
            ::SetWindowTextW(widget, wideText(text).c_str());
            const int end = ::GetWindowTextLengthW(widget);
            ::SendMessageW(widget, EM_SETSEL, end, end);
            ::SendMessageW(widget, EM_SCROLLCARET, 0, 0);
            return;
        }
        case ControlKind::linkLabel:
            ::SetWindowTextW(widget, wideText(text).c_str());
            ::InvalidateRect(widget, nullptr, TRUE);
            return;
        case ControlKind::picture:
            return;
        default:
            ::SetWindowTextW(widget, wideText(text).c_str());
            return;
    }
}

void MainWindow::applyLogText(Control control) {
    if (logTicking_) {
        logDue_[static_cast<std::size_t>(control)] = true;
        return;
    }
    showLogUpdate(control);
    logTicking_ = ::SetTimer(window_, kLogTimerId, kLogTickMs, nullptr) != 0;
}

void MainWindow::showDueLogs() {
    bool shown = false;
    for (std::size_t i = 0; i < logDue_.size(); ++i) {
        if (!logDue_[i]) continue;
        logDue_[i] = false;
        showLogUpdate(static_cast<Control>(i));
        shown = true;
    }
    if (shown) logTicking_ = ::SetTimer(window_, kLogTimerId, kLogTickMs, nullptr) != 0;
}

// The new lines go in at the end in one replacement of the empty selection there. The box
// follows them while the user is at its bottom; scrolled up, it stays on the lines the user
// reads, the oldest lines dropped above them.
void MainWindow::showLogUpdate(Control control) {
    HWND box = child(control);
    const LogUpdate update = model_.takeLogUpdate(control);
    if (!update.whole && update.text.empty()) return;
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_ALL;
    const bool following = ::GetScrollInfo(box, SB_VERT, &scroll) == FALSE ||
                           scroll.nPos + static_cast<int>(scroll.nPage) > scroll.nMax;
    const auto firstShown = static_cast<int>(::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                   reinterpret_cast<LPARAM>(&selectionEnd));

    ::SendMessageW(box, WM_SETREDRAW, FALSE, 0);
    const std::wstring text = wideText(update.text);
    if (update.whole) {
        ::SetWindowTextW(box, text.c_str());
        selectionStart = selectionEnd = 0;
    } else {
        const int length = ::GetWindowTextLengthW(box);
        ::SendMessageW(box, EM_SETSEL, length, length);
        ::SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The box keeps its last lines as the model does (+ the open last line).
    int dropped = 0;
    const auto lines = static_cast<int>(::SendMessageW(box, EM_GETLINECOUNT, 0, 0));
    if (lines > static_cast<int>(kLogLineCap) + 1) {
        dropped = lines - static_cast<int>(kLogLineCap) - 1;
        const auto cut = static_cast<DWORD>(::SendMessageW(box, EM_LINEINDEX, dropped, 0));
        ::SendMessageW(box, EM_SETSEL, 0, cut);
        ::SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
        selectionStart = selectionStart > cut ? selectionStart - cut : 0;
        selectionEnd = selectionEnd > cut ? selectionEnd - cut : 0;
    }
    if (following) {
        const int length = ::GetWindowTextLengthW(box);
        ::SendMessageW(box, EM_SETSEL, length, length);
        ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
    } else {
        // The user's selection comes back, and the lines the user was reading.
        ::SendMessageW(box, EM_SETSEL, selectionStart, selectionEnd);
        const int wanted = std::max(0, firstShown - dropped);
        const auto now = static_cast<int>(::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
        ::SendMessageW(box, EM_LINESCROLL, 0, wanted - now);
    }
    ::SendMessageW(box, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(box, nullptr, TRUE);
}

bool MainWindow::canRetryFailed() const {
    return model_.failuresCanRunAgain() && handlers_.continueJob != nullptr;
}

void MainWindow::enableFailureEntries() {
    const bool any = !model_.failures().items.empty();
    const auto state = [](bool on) { return MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED); };
    ::EnableMenuItem(menu_, kShowFailuresId, state(any));
    ::EnableMenuItem(menu_, kCopyFailuresId, state(any));
    ::EnableMenuItem(menu_, kRetryFailedId, state(canRetryFailed()));
    ::EnableMenuItem(menu_, kOpenJobFolderId, state(!model_.failures().jobFolder.empty()));
}

void MainWindow::openJobFolder() {
    const Text folder = model_.failures().jobFolder;
    if (!folder.empty()) actions_.opener().shellOpen(folder);
}

// The failures in a message box, the first of them when there are many; the copy holds all.
void MainWindow::showFailures() {
    JobFailures failures = model_.failures();
    const std::size_t count = failures.items.size();
    if (count > kFailuresShown) failures.items.resize(kFailuresShown);
    Text message = failuresHeading(model_.failures()) + "\r\n\r\n" + failuresListText(failures);
    if (count > kFailuresShown) {
        message += GBK_TEXT("……以及另外") + textOfInt(static_cast<int>(count - kFailuresShown)) +
                   GBK_TEXT("项。");
    }
    message += GBK_TEXT(
        "\r\n右键菜单中的“复制失败的地址”复制全部失败的地址，“重新下载失败的项”"
        "在原任务文件夹中只重新下载它们。");
    // A failure that the browser gets past offers it: the page there, and its login.
    const JobFailures all = model_.failures();
    const FailedItem* wall = firstOffering(all.items, FailureRemedy::openInBrowser);
    if (wall == nullptr) {
        messageBox(window_, wideText(message), wideText(failuresTitle()),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    const Text address = addressToOpen(*wall);
    message += GBK_TEXT("\r\n\r\n") + address + GBK_TEXT("：") + wall->reason;
    const int answer = messageBox(
        window_, wideText(message), wideText(failuresTitle()), MB_YESNOCANCEL | MB_ICONINFORMATION,
        {wideText(remedyCaption(FailureRemedy::openInBrowser)),
         wideText(remedyCaption(FailureRemedy::useBrowserLogin)), wideText(GBK_TEXT("关闭"))});
    if (answer == IDYES) actions_.opener().openAddress(address);
    if (answer == IDNO) actions_.run(MenuCommand::chooseBrowserLogin);
}

namespace {

// The clipboard's text, as the user would copy it.
void putOnClipboard(HWND owner, const std::wstring& text) {
    if (text.empty() || ::OpenClipboard(owner) == FALSE) return;
    ::EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* place = ::GlobalLock(memory)) {
            std::memcpy(place, text.c_str(), bytes);
            ::GlobalUnlock(memory);
            // The clipboard owns the memory once it has taken it.
            if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
        } else {
            ::GlobalFree(memory);
        }
    }
    ::CloseClipboard();
}

}  // namespace

void MainWindow::copyFailedAddresses() {
    putOnClipboard(window_, wideText(failedAddresses(model_.failures().items)));
}

void MainWindow::showExtensionGuide() {
    const ExtensionGuide guide = browserExtensionGuide(shippedFilesFolder(), browsersFound());
    putOnClipboard(window_, wideText(guide.pathToPaste));
    messageBox(window_, wideText(guide.message), wideText(GBK_TEXT("安装浏览器扩展")),
               MB_OK | MB_ICONINFORMATION);
}

// The browser's host hands over lines in one message (model/instance_message.h).
LRESULT MainWindow::takeCopiedData(const COPYDATASTRUCT& data) {
    if (data.dwData != kChannelCopyDataTag) return 0;
    if (data.cbData > kMaxChannelPayload + 64) return intakeResult(IntakeAnswer::tooLarge);
    ChannelMessageReader reader;
    const auto state =
        reader.add(std::string_view(static_cast<const char*>(data.lpData), data.cbData));
    if (state == ChannelMessageReader::State::refused) return intakeResult(reader.refusal());
    if (state != ChannelMessageReader::State::complete) {
        return intakeResult(IntakeAnswer::badMessage);
    }
    return intakeResult(takeLines_ ? takeLines_(reader.lines()) : IntakeAnswer::notReady);
}

void MainWindow::retryFailed() {
    if (canRetryFailed()) handlers_.continueJob(model_.failures().jobFolder);
}

}  // namespace lansong::win32
