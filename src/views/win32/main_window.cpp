// The main window's procedure: the window made and its controls wired, the messages of the
// window and of its subclassed children, clicks and typing handed to the model, drops and the
// browser's host's lines taken. Painting, layout, the model's changes, the menu and the tray each
// have a room of their own (main_window_*.cpp).
#include "views/win32/main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <string>
#include <vector>

#include "foundation/native_path.h"
#include "model/desktop_settings.h"
#include "model/input_box_rules.h"
#include "model/option_interlocks.h"
#include "model/settings.h"
#include "model/startup.h"
#include "views/win32/child_controls.h"
#include "views/win32/dpi.h"
#include "views/win32/folder_picker.h"
#include "views/win32/win32_text.h"
#include "views/win32/window_fit.h"

namespace lansong::win32 {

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

    makeBrushes();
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

// `how` is one of the SW_ values. The second call paints at once instead of when the message queue
// runs empty.
void MainWindow::show(int how) {
    ::ShowWindow(window_, how);
    ::UpdateWindow(window_);
}

// The window may be hidden in the tray, minimized or both, and the two states need different
// calls. Both are undone before the window is asked to the foreground.
void MainWindow::bringForward() {
    if (!::IsWindowVisible(window_)) ::ShowWindow(window_, SW_SHOW);
    if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
    ::SetForegroundWindow(window_);
    ::BringWindowToTop(window_);
}

LRESULT CALLBACK MainWindow::windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        // lParam holds the creation data, and in it the `this` that create() passed. It is stored
        // with the window, where the later messages find it.
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages come before WM_NCCREATE and have no object yet; they get the default
    // treatment.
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
            showDueLogs();
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            return colourOf(reinterpret_cast<HWND>(l), reinterpret_cast<HDC>(w));
        case WM_ERASEBKGND:
            background_.paint(reinterpret_cast<HDC>(w));
            return 1;
        case WM_DRAWITEM:
            if (drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(l))) return TRUE;
            break;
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
            removeTrayIcon();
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
    // The subclass is taken off with the control's last message, which then still goes down the
    // chain to the control itself.
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(control, controlProc, kSubclassId);
    if (message != WM_NCDESTROY && controlOf(control, which)) {
        return reinterpret_cast<MainWindow*>(self)->handleControl(control, which, message, w, l);
    }
    return ::DefSubclassProc(control, message, w, l);
}

LRESULT MainWindow::handleControl(HWND control, Control which, UINT message, WPARAM w, LPARAM l) {
    // In screen coordinates, as popUpMenu() wants them.
    POINT at{};
    ::GetCursorPos(&at);
    if (which == Control::itemUrlBox) {
        switch (message) {
            case WM_LBUTTONDBLCLK:
                // Returning without the default handler means the edit box does not select the
                // word under the mouse.
                onItemBoxDoubleClick(model_);
                return 0;
            case WM_DROPFILES:
                takeDrop(reinterpret_cast<HDROP>(w));
                return 0;
            case WM_KEYDOWN:
                // Ctrl+Return starts the job, as a click on the start button would.
                if (w == VK_RETURN && ::GetKeyState(VK_CONTROL) < 0) {
                    // The key does not pass through the button, so the button's enabled state has
                    // to be asked for here; a click could not reach a disabled one. The key is
                    // swallowed in either case.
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
            // TRUE ends the handling of the cursor; passed on, the message would set the control's
            // own cursor again.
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
                    // The contact label opens the same menu with either button.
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
            // The tips label gets the help cursor although it opens something. The picture without
            // a chat and the counter without an address to open keep the arrow, and the contact
            // label falls under `opens`.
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
        onMenuCommand(id);
        return;
    }
    Control which{};
    if (!controlOf(from, which)) return;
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

void MainWindow::chooseSaveFolder() {
    const Text chosen =
        chooseFolder_(window_, folderChooserTitle(), model_.text(Control::saveFolderBox));
    // A cancelled chooser gives nothing and changes nothing; a chosen one is remembered.
    takeChosenSaveFolder(model_, chosen);
}

void MainWindow::chooseJobToContinue() {
    const Text chosen =
        chooseFolder_(window_, continueChooserTitle(), model_.text(Control::saveFolderBox));
    // Cancelling gives an empty folder and starts nothing. The chooser opens at the save folder,
    // and that setting is not changed by the choice.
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

}  // namespace lansong::win32
