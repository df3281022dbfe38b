// The main window: every control of the window model at its place, mirrored both ways. Widgets
// are touched on the GUI thread only; the engine's changes reach them through ModelBridge.
#pragma once

#include <QIcon>
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "model/control.h"
#include "model/drop_intake.h"
#include "model/menu_actions.h"
#include "model/window_layout.h"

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

signals:
    // The window was closed by its close box or the menu; the program ends.
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool itemBoxHasFocus() const override;
    void focusItemBox() override;

    void buildControls();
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
    void writeItemBoxBack();

    QWidget* makeWidget(ControlKind kind);

    MainWindowModel& model_;
    JobHandlers handlers_;
    MenuActions& actions_;
    std::array<QWidget*, kControlCount> widgets_{};
    // A log takes the lines that came between two ticks in one insert: a change that finds the
    // tick idle is shown at once and starts it; later ones wait for it.
    QTimer* logTick_ = nullptr;
    std::array<bool, kControlCount> logDue_{};
    QAction* showFailuresAction_ = nullptr;
    QAction* copyFailuresAction_ = nullptr;
    QAction* retryFailedAction_ = nullptr;
    FailuresDialog* failuresDialog_ = nullptr;
    QMessageBox* extensionGuide_ = nullptr;
    ItemUrlBox* itemUrlBox_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    FolderChooser chooseFolder_;
    bool applying_ = false;
    std::unique_ptr<ModelBridge> bridge_;
};

// The window's font: a CJK sans-serif at 12 pixels, the size the control table is laid out for.
QFont windowFont();

}  // namespace lansong::qt
