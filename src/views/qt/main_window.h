// The main window: every control of the window model at its place, mirrored both ways. Widgets
// are touched on the GUI thread only; the engine's changes reach them through ModelBridge.
#pragma once

#include <QIcon>
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/control.h"
#include "model/drop_intake.h"
#include "model/job_follow.h"
#include "model/job_progress_watch.h"
#include "model/log_tick.h"
#include "model/menu_actions.h"
#include "model/window_layout.h"
#include "model/window_placement.h"

class QAction;
class QMenu;
class QMessageBox;
class QPlainTextEdit;
class QTimer;

namespace lansong::qt {

class FailuresDialog;
class ItemUrlBox;
class ModelBridge;

// The folder chooser: returns the chosen folder, or an empty string when cancelled.
using FolderChooser =
    std::function<QString(QWidget* parent, const QString& title, const QString& start)>;

// What the window's job controls do, wired by the program: the start button's click, on the GUI
// thread.
struct JobHandlers {
    std::function<void()> start;
    // A job folder dropped onto the input box: its job continues.
    std::function<void(const Text&)> continueJob = nullptr;
};

class MainWindow : public QWidget, private ItemBoxFocus {
    Q_OBJECT

public:
    static constexpr int kWidth = kWindowWidth;
    static constexpr int kHeight = kWindowHeight;

    MainWindow(MainWindowModel& model, MenuActions& actions, JobHandlers handlers,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The widget of a control (its object name is the control's name).
    QWidget* control(Control control) const;
    QMenu* contextMenu() const { return contextMenu_; }
    QSystemTrayIcon* trayIcon() const { return tray_; }

    // Adds the tray icon when the desktop has a tray; false when it has none.
    bool installTrayIcon(const QIcon& icon);
    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

    // Draws the layout at `scale` of its table: every control, font and picture with it.
    void setLayoutScale(double scale);
    double layoutScale() const { return layoutScale_; }
    // Places the window on `monitors` (work areas in Qt's logical pixels, the primary first) as
    // the placement rule says, drawn at the scale that fits there.
    WindowPlacement fitTo(const std::vector<MonitorArea>& monitors,
                          std::optional<ScreenPoint> remembered);
    // The same on the desktop's screens, without their taskbars and docks. Once the window is
    // shown and its frame is known, it is fitted again with that frame.
    WindowPlacement fitToScreens(std::optional<ScreenPoint> remembered);

    // A second start asks the running window to come back: restored, shown and raised.
    void bringForward();
    // The menu near the mouse, 3 pixels right and down.
    void popUpMenu(QPoint globalPosition);
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    // Runs `call` on the GUI thread, through the one bridge to it.
    void runOnGuiThread(std::function<void()> call);

    // The last job's failures, kept apart from the log (the menu's entries of the same names):
    // the list of them, their addresses on the clipboard, and the job continued in its folder
    // so that only they run again (false when there is nothing to run or a job runs).
    void showFailures();
    void copyFailedAddresses();
    bool retryFailed();
    FailuresDialog* failuresDialog() const { return failuresDialog_; }
    // 安装浏览器扩展…: how to install the browser extension, its path on the clipboard.
    void showExtensionGuide();

    // How a job's end is told outside the window; by default the tray icon's message, whose
    // click opens the job folder. Tests hear it here.
    using NoticeShower = std::function<void(const JobEndNotice& notice)>;
    void setNoticeShower(NoticeShower show) { showNotice_ = std::move(show); }
    // The last job's folder in the system's file browser (the menu's 打开任务文件夹).
    void openJobFolder();
    // A click on the notice of a job's end: its folder opens.
    void noticeClicked();

signals:
    // The window was closed by its close box or the menu; the program ends.
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool itemBoxHasFocus() const override;
    void focusItemBox() override;

    void buildControls();
    void applyFonts(double scale);
    void buildMenu();
    void connectControls();
    void chooseSaveFolder();
    void chooseJobToContinue();

    void applyAll();
    void applyChange(Control control, Property property);
    void applyText(Control control);
    void applyLogText(Control control);
    void showLogUpdate(Control control);
    void showDueLogs();
    bool canRetryFailed() const;
    void enableFailureActions();
    void followJob(Control control, Property property);
    void showNotice(const JobEndNotice& notice);
    void writeItemBoxBack();

    QWidget* makeWidget(ControlKind kind);

    MainWindowModel& model_;
    JobHandlers handlers_;
    MenuActions& actions_;
    std::array<QWidget*, kControlCount> widgets_{};
    std::vector<QWidget*> captions_;
    double layoutScale_ = 1.0;
    // What the window was fitted with, to fit it again once its frame is known.
    std::optional<std::optional<ScreenPoint>> fittedFrom_;
    bool refitted_ = false;
    // A log takes the lines that came between two ticks in one insert.
    LogTick logTick_;
    QTimer* logTimer_ = nullptr;
    QAction* showFailuresAction_ = nullptr;
    QAction* copyFailuresAction_ = nullptr;
    QAction* retryFailedAction_ = nullptr;
    QAction* openJobFolderAction_ = nullptr;
    JobProgressWatch jobWatch_;
    int noticesTold_ = 0;  // the serial of the last job end told
    NoticeShower showNotice_;
    Text noticeFolder_;  // what a click on the tray's message opens
    FailuresDialog* failuresDialog_ = nullptr;
    QMessageBox* extensionGuide_ = nullptr;
    ItemUrlBox* itemUrlBox_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    FolderChooser chooseFolder_;
    bool applying_ = false;
    std::unique_ptr<ModelBridge> bridge_;
};

// The window's font: a CJK sans-serif at 12 pixels, the size the control table is laid out for,
// at `scale` of it.
QFont windowFont(double scale = 1.0);

// The desktop's screens as the placement rule takes them: the primary first, each without its
// taskbar, with the frame a window gets there (none known yet: `frame`).
std::vector<MonitorArea> desktopMonitors(QMargins frame);

}  // namespace lansong::qt
