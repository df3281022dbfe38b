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

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "model/browser_intake.h"
#include "model/desktop_settings.h"
#include "model/main_window_model.h"
#include "model/menu_actions.h"
#include "model/settings.h"
#include "model/startup.h"
#include "model/unfinished_job.h"
#include "model/update_notice.h"
#include "model/window_helpers.h"
#include "model/window_job.h"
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

    MainWindowModel model;
    HttpClient http(desktopHttpOptions());
    const SystemClock clock;
    // Each job reads the browser's login chosen in the menu as it starts.
    WindowJobs jobs(
        model, host, [] { return desktopHttpOptions(); }, clock, settings::windowParallel);
    rememberRunningJobs(jobs);
    DesktopOpener opener(host);
    MainWindow* window = nullptr;
    MenuActions actions(opener, clock, helpPageBytes(), [&window] {
        if (window != nullptr) window->close();
    });
    MainWindow mainWindow(model, actions,
                          JobHandlers{[&jobs] { jobs.start(); },
                                      [&jobs](const Text& folder) { jobs.continueJob(folder); }});
    window = &mainWindow;
    actions.setTeller([&host](const Text& message) { showMessage(host, message); });
    host.setParent(&mainWindow);
    host.setGuiThreadRunner(
        [&mainWindow](std::function<void()> call) { mainWindow.runOnGuiThread(std::move(call)); });
    // A job stopped at a wall asks what to do, on the GUI thread.
    jobs.onWall([&mainWindow, &jobs, &opener] {
        mainWindow.runOnGuiThread([&jobs, &opener] { jobs.answerWall(opener); });
    });
    QObject::connect(&instance, &SingleInstance::forwardRequested, &mainWindow,
                     &MainWindow::bringForward);
    BrowserIntake intake(model, jobs, [&mainWindow](std::function<void()> call) {
        mainWindow.runOnGuiThread(std::move(call));
    });
    QObject::connect(&mainWindow, &MainWindow::closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    if (!shooting) {
        QObject::connect(&mainWindow, &MainWindow::closed, &mainWindow, [&mainWindow] {
            const QPoint at = mainWindow.frameGeometry().topLeft();
            rememberWindowPosition({at.x(), at.y()});
        });
    }

    if (!shooting) {
        runUpdateNotice(http, host, opener, GBK_TEXT(settings::updateAddress),
                        GBK_TEXT(settings::downloadAddress));
    }
    fillSaveFolder(model);
    if (!shooting) mainWindow.installTrayIcon(QIcon(QStringLiteral(":/lansong/lansong.png")));

    // Where it was left, unless a screenshot is drawn: that one shows a first start.
    mainWindow.fitToScreens(shooting ? std::nullopt : loadDesktopSettings().windowPosition);
    mainWindow.show();
    if (!shooting) {
        // Asked once the window is up, so the question has the window behind it.
        // Lines from the browser are taken once the save folder is there and the job left
        // unfinished had its turn; until then the host is told to try again.
        QTimer::singleShot(0, &mainWindow, [&model, &jobs, &mainWindow, &instance, &intake] {
            offerUnfinishedJob(model, jobs, [&mainWindow](const Text& question) {
                return askYesNo(&mainWindow, question);
            });
            instance.setLineTaker(
                [&intake](const std::vector<std::string>& lines) { return intake.take(lines); });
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

    // The combined package's paced writes may hold items back; the window's close ends the job.
    // A write that fails then is told as any failed write is, the window being gone.
    const Text unwritten = jobs.flushPackage();
    if (!unwritten.empty()) {
        std::cerr << "lansong: " << utf8OfText(unwritten) << '\n';
        showMessage(host, unwritten);
    }
    // A job may sit in a long network stall; waiting for it would keep a closed program alive
    // for a minute. Every file is written whole under a temporary name and renamed, so leaving
    // without it loses nothing already saved; the temporary files under way are removed. _Exit runs
    // no destructor and no atexit handler, so the job's thread can't meet the HTTP client's,
    // libcurl's or OpenSSL's clean-up. Otherwise the jobs' destructor joins the job's thread before
    // the HTTP client goes and before main returns to the libraries' clean-up.
    if (jobs.running()) {
        removeOwnTemporaryFiles();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    // A job that just ended may still be telling its end, which reaches the intake.
    jobs.waitUntilEnded();
    return status;
}

}  // namespace lansong::qt
