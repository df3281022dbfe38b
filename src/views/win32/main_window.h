// The main window as a native Win32 window: every control of the window model at its place,
// mirrored both ways. Controls are touched on the window thread only; the engine's changes reach
// them through WindowRelay.
#pragma once

#include <windows.h>
// After windows.h: HDROP.
#include <shellapi.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/control.h"
#include "model/drop_intake.h"
#include "model/instance_message.h"
#include "model/job_follow.h"
#include "model/job_progress_watch.h"
#include "model/log_tick.h"
#include "model/main_window_model.h"
#include "model/menu_actions.h"
#include "model/window_layout.h"
#include "model/window_placement.h"
#include "views/win32/child_controls.h"
#include "views/win32/item_box_drop.h"
#include "views/win32/layout_report.h"
#include "views/win32/taskbar_button.h"
#include "views/win32/window_background.h"
#include "views/win32/window_relay.h"

namespace lansong::win32 {

// The window class, by which a second start finds the running window.
inline constexpr wchar_t kWindowClass[] = L"LansongMainWindow";
// A second start asks the running window to come forward with this message.
inline constexpr UINT kForwardMessage = WM_APP + 2;

// What the window's job controls do, wired by the program: the start button's click, on the
// window thread.
struct JobHandlers {
    std::function<void()> start;
    // A job folder dropped onto the input box: its job continues.
    std::function<void(const Text&)> continueJob = nullptr;
};

// The folder chooser: the chosen folder as Text, or empty when cancelled.
using FolderChooser = std::function<Text(HWND owner, const Text& title, const Text& start)>;

class MainWindow : private ItemBoxFocus {
public:
    MainWindow(MainWindowModel& model, MenuActions& actions, JobHandlers handlers);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window and its controls, hidden, inside the work area of its monitor (centred,
    // or where `remembered` says the user left it) and laid out for that monitor's DPI, or at
    // the largest scale below it that fits; false when the system refuses. `servicePicture` is
    // drawn for 96 DPI and stays the caller's.
    bool create(HINSTANCE instance, HICON icon, HBITMAP servicePicture,
                std::optional<ScreenPoint> remembered = std::nullopt);
    HWND handle() const { return window_; }
    // The DPI the layout is drawn at: the monitor's, or less where that does not fit.
    UINT dpi() const { return dpi_; }
    UINT monitorDpi() const { return monitorDpi_; }
    // Where the window is closed, it is remembered for the next start (the program's window, not
    // a test's).
    void rememberPlaceWhenClosed() { rememberPlace_ = true; }
    // Every child as it is placed and drawn now.
    LayoutReport layoutReport() const;
    WindowRelay& relay() { return *relay_; }

    void show(int how);
    // Adds the tray icon; false when the system has no notification area.
    bool installTrayIcon(HICON icon);
    // A second start asks the running window to come back: shown, restored and in front.
    void bringForward();
    // The menu near the mouse, 3 pixels right and down.
    void popUpMenu(POINT screen);
    // What the window does with lines the browser's host hands it; until set, they are
    // answered "not ready".
    void setLineTaker(std::function<IntakeAnswer(const std::vector<std::string>&)> take) {
        takeLines_ = std::move(take);
    }
    // The input box's drop target; null where OLE is not there (the files then come the old way).
    IDropTarget* dropTarget() const { return dropTarget_; }
    // What the taskbar button shows of a job.
    const TaskbarButton& taskbar() const { return *taskbar_; }
    // The notice of the last job's end that the tray's balloon showed (tests).
    const std::optional<JobEndNotice>& lastNotice() const { return lastNotice_; }

private:
    // A fixed size: the controls sit at fixed places inside it.
    static constexpr DWORD kWindowStyle =
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    static constexpr DWORD kWindowExtendedStyle = WS_EX_CONTROLPARENT;
    static constexpr UINT kTrayMessage = WM_APP + 3;
    // The log tick's timer.
    static constexpr UINT_PTR kLogTimerId = 1;
    static constexpr UINT_PTR kSubclassId = 1;

    // The window procedure (main_window.cpp).
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK controlProc(HWND control, UINT message, WPARAM w, LPARAM l, UINT_PTR id,
                                        DWORD_PTR self);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    LRESULT handleControl(HWND control, Control which, UINT message, WPARAM w, LPARAM l);
    void onCommand(int id, int code, HWND from);
    void chooseSaveFolder();
    void chooseJobToContinue();
    void takeDrop(HDROP drop);
    void takeDroppedPaths(const std::vector<Text>& paths);
    LRESULT takeCopiedData(const COPYDATASTRUCT& data);

    bool itemBoxHasFocus() const override;
    void focusItemBox() override;

    // The children (main_window_controls.cpp).
    void buildControls();

    // The layout and the DPI (main_window_layout.cpp).
    // The fonts, the children's places and the picture for `dpi`.
    void layOut(UINT dpi);
    void keepOptionsWhole();
    void placePicture(const RECT& place);
    void onDpiChanged(UINT dpi, const RECT& suggested);
    // Sizes the window so that its inside is the table's at the layout's DPI, its frame at the
    // monitor's, wherever it stands.
    void fitToInside(int left, int top);

    // The painting (main_window_paint.cpp).
    void makeFonts(UINT dpi);
    void makeBrushes();
    // False for a child the window does not draw.
    bool drawItem(const DRAWITEMSTRUCT& item);
    void drawStartButton(const DRAWITEMSTRUCT& item);
    void drawLink(const DRAWITEMSTRUCT& item);
    LRESULT colourOf(HWND control, HDC dc);

    // The model's changes (main_window_changes.cpp).
    void applyAll();
    void applyChange(Control control, Property property);
    void applyText(Control control);
    void applyLogText(Control control);
    void showLogUpdate(Control control);
    void showDueLogs();
    void followJob(Control control, Property property);

    // The menu (main_window_menu.cpp).
    void buildMenu();
    void onMenuCommand(int id);
    // The last job's failures, kept apart from the log: the menu's entries of the same names.
    void enableFailureEntries();
    bool canRetryFailed() const;
    void showFailures();
    void copyFailedAddresses();
    void retryFailed();
    void openJobFolder();
    // 安装浏览器扩展…: how to install the browser extension, its path on the clipboard.
    void showExtensionGuide();

    // The tray icon (main_window_tray.cpp).
    void removeTrayIcon();
    void onTray(LPARAM event);
    void showNotice(const JobEndNotice& notice);

    HWND child(Control control) const { return controls_[static_cast<std::size_t>(control)]; }

    MainWindowModel& model_;
    MenuActions& actions_;
    JobHandlers handlers_;
    std::function<IntakeAnswer(const std::vector<std::string>&)> takeLines_;
    std::unique_ptr<WindowRelay> relay_;
    FolderChooser chooseFolder_;
    HWND window_ = nullptr;
    UINT dpi_ = 96;
    UINT monitorDpi_ = 96;
    bool rememberPlace_ = false;
    std::array<HWND, kControlCount> controls_{};
    // The static captions, in the order of staticCaptions().
    std::vector<HWND> captions_;
    // A log takes the lines that came between two ticks in one insert.
    LogTick logTick_;
    HMENU menu_ = nullptr;
    HFONT font_ = nullptr;
    HFONT startFont_ = nullptr;
    HFONT siteFont_ = nullptr;
    HFONT linkFont_ = nullptr;
    // The smaller fonts of options whose captions would be cut otherwise.
    std::vector<HFONT> optionFonts_;
    WindowBackground background_;
    HBRUSH logBrush_ = nullptr;
    HBRUSH boxBrush_ = nullptr;
    HBRUSH readOnlyBrush_ = nullptr;
    HBITMAP servicePicture_ = nullptr;
    // The picture redrawn for the window's DPI; null at 96 DPI.
    HBITMAP scaledPicture_ = nullptr;
    std::unique_ptr<TaskbarButton> taskbar_;
    // The input box's drop target, while OLE has it; files come as WM_DROPFILES without it.
    ItemBoxDropTarget* dropTarget_ = nullptr;
    JobProgressWatch jobWatch_;
    int noticesTold_ = 0;  // the serial of the last job end told
    std::optional<JobEndNotice> lastNotice_;
    HICON trayIcon_ = nullptr;
    UINT taskbarCreated_ = 0;
    HWND focusBeforeDeactivation_ = nullptr;
    bool applying_ = false;
};

}  // namespace lansong::win32
