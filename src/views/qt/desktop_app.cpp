// The Qt desktop program from start to exit: the toolkit's part of the start-up (see
// desktop_app.h); what both windows share is model/desktop_wiring.
#include "views/qt/desktop_app.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include "foundation/edge_encoding.h"
#include "model/desktop_settings.h"
#include "model/desktop_wiring.h"
#include "model/settings.h"
#include "model/startup.h"
#include "model/window_helpers.h"
#include "views/qt/desktop_opener.h"
#include "views/qt/main_window.h"
#include "views/qt/qt_host.h"
#include "views/qt/qt_translations.h"
#include "views/qt/resources.h"
#include "views/qt/single_instance.h"
#include "views/qt/skin.h"

namespace lansong::qt {
namespace {

// The window is drawn after the first passes of the event loop; then it is grabbed.
constexpr int kScreenshotDelayMs = 500;

QString screenshotPath(const QStringList& arguments,
                       const QString& option = QStringLiteral("--screenshot")) {
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size()) return {};
    return arguments.at(at + 1);
}

// The whole screen the window opened on, as the user would see it: the part its taskbar and
// docks take (outside the work area) drawn dark, as a taskbar is.
QPixmap screenPicture(const QWidget& window) {
    QScreen* screen = window.screen();
    if (screen == nullptr) return {};
    QPixmap shot = screen->grabWindow(0);
    QPainter painter(&shot);
    const QRect whole(QPoint(0, 0), screen->geometry().size());
    const QRect work = screen->availableGeometry().translated(-screen->geometry().topLeft());
    QRegion taskbar = QRegion(whole).subtracted(work);
    for (const QRect& part : taskbar) painter.fillRect(part, QColor(0x20, 0x2a, 0x36));
    return shot;
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// What needs no window: --help, --version, and the one line that says there is no display to
// open it on (Qt would abort with a message of its own).
std::optional<int> answerWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << "Usage: lansong [--screenshot FILE | --print-settings]\n"
                         "Opens the window that downloads the pictures of item pages, picture\n"
                         "addresses and data package files. lansong-cli does the same jobs in a\n"
                         "terminal (lansong-cli --help).\n"
                         "\n"
                         "  --screenshot FILE  draw the window once, save it as a PNG and end\n"
                         "  --screenshot-screen FILE\n"
                         "                     the same with the whole screen it opened on\n"
                         "  --print-settings   print the settings the window would start with,\n"
                         "                     one key=value a line, and end\n"
                         "  --help             show this help\n"
                         "  --version          show the version\n"
                         "\n"
                         "The window starts in the save folder chosen last, else in the pictures\n"
                         "folder (XDG_PICTURES_DIR). It keeps its settings in settings.conf and\n"
                         "sends the cookies of cookies.txt (Netscape format) when that file\n"
                         "exists, both in $XDG_CONFIG_HOME/lansong/ (~/.config/lansong/).\n";
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "lansong " << LANSONG_VERSION << '\n';
            return 0;
        }
        if (std::strcmp(argv[i], "--print-settings") == 0) {
            std::cout << startupSettingsText();
            return 0;
        }
    }
    // A platform named in QT_QPA_PLATFORM or by Qt's -platform (offscreen, vnc, ...) needs no
    // desktop.
    bool platformNamed = isSet("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        platformNamed = platformNamed || std::strcmp(argv[i], "-platform") == 0 ||
                        std::strcmp(argv[i], "--platform") == 0;
    }
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !platformNamed) {
        std::cerr << "lansong: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
                     "not set): start it from a desktop session or set DISPLAY (e.g. DISPLAY=:0), "
                     "or run lansong-cli to do the same jobs in a terminal.\n";
        return 2;
    }
    return std::nullopt;
}

// What is left once Qt has taken its own options (-platform, -style, ...) must be ours.
std::optional<int> refuseUnknownOptions(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if ((arguments.at(i) == QStringLiteral("--screenshot") ||
             arguments.at(i) == QStringLiteral("--screenshot-screen")) &&
            i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        std::cerr << "lansong：未知的选项“" << arguments.at(i).toStdString()
                  << "”；lansong --help 列出可用的选项。\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace

Bytes helpPageBytes() {
    ensureResources();
    QFile page(QStringLiteral(":/lansong/help.html"));
    if (!page.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = page.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

int runDesktop(int argc, char** argv) {
    if (const std::optional<int> status = answerWithoutWindow(argc, argv)) return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lansong"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(settings::applicationTitle));
    // The name of the desktop entry the packages install, for the desktop to match the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("lansong"));
    installQtTranslations(app);
    if (const std::optional<int> status = refuseUnknownOptions(QApplication::arguments())) {
        return *status;
    }
    const QString screenshot = screenshotPath(QApplication::arguments());
    const QString screenShot =
        screenshotPath(QApplication::arguments(), QStringLiteral("--screenshot-screen"));
    const bool shooting = !screenshot.isEmpty() || !screenShot.isEmpty();

    applySkin(app);

    QtHost host;
    SingleInstance instance(instanceSocketName(QString::fromUtf8(settings::applicationTitle)));
    if (!shooting && !claimOrGiveWay(instance, host)) return 0;

    DesktopOpener opener(host);
    MainWindow* window = nullptr;
    DesktopWiring desktop(host, opener, helpPageBytes(), [&window] {
        if (window != nullptr) window->close();
    });
    WindowJobs& jobs = desktop.jobs();
    MainWindow mainWindow(desktop.model(), desktop.actions(),
                          JobHandlers{[&jobs] { jobs.start(); },
                                      [&jobs](const Text& folder) { jobs.continueJob(folder); }});
    window = &mainWindow;
    host.setParent(&mainWindow);
    host.setGuiThreadRunner(
        [&mainWindow](std::function<void()> call) { mainWindow.runOnGuiThread(std::move(call)); });
    desktop.windowMade(
        [&mainWindow](std::function<void()> call) { mainWindow.runOnGuiThread(std::move(call)); });
    QObject::connect(&instance, &SingleInstance::forwardRequested, &mainWindow,
                     &MainWindow::bringForward);
    QObject::connect(&mainWindow, &MainWindow::closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    if (!shooting) {
        QObject::connect(&mainWindow, &MainWindow::closed, &mainWindow, [&mainWindow] {
            const QPoint at = mainWindow.frameGeometry().topLeft();
            rememberWindowPosition({at.x(), at.y()});
        });
    }

    desktop.beforeShow(shooting);
    if (!shooting) mainWindow.installTrayIcon(QIcon(QStringLiteral(":/lansong/lansong.png")));

    // Where it was left, unless a screenshot is drawn: that one shows a first start.
    mainWindow.fitToScreens(shooting ? std::nullopt : loadDesktopSettings().windowPosition);
    mainWindow.show();
    if (!shooting) {
        // Asked once the window is up, so the question has the window behind it.
        QTimer::singleShot(0, &mainWindow, [&desktop, &mainWindow, &instance] {
            instance.setLineTaker(desktop.offerUnfinishedJob(
                [&mainWindow](const Text& question) { return askYesNo(&mainWindow, question); }));
        });
    }
    int status = 0;
    if (shooting) {
        QTimer::singleShot(kScreenshotDelayMs, &mainWindow, [&] {
            if (!screenshot.isEmpty() && !mainWindow.grab().save(screenshot, "PNG")) {
                std::cerr << "lansong：无法写入 " << screenshot.toStdString() << '\n';
                status = 1;
            }
            if (!screenShot.isEmpty() && !screenPicture(mainWindow).save(screenShot, "PNG")) {
                std::cerr << "lansong：无法写入 " << screenShot.toStdString() << '\n';
                status = 1;
            }
            QApplication::quit();
        });
    }
    const int loopStatus = QApplication::exec();
    if (status == 0) status = loopStatus;
    status =
        desktop.closeDown(status, [&host](const Text& unwritten) { showMessage(host, unwritten); });
    return status;
}

}  // namespace lansong::qt
