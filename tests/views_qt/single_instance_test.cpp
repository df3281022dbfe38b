// One running window: a later start finds the first through its local socket, asks it to come
// forward and gives way with the refusal message. The browser's host hands it lines the same
// way and reads its answer; what is not a message of the channel's form is refused.
#include "views/qt/single_instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "app/native_host/window_channel.h"
#include "model/settings.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

namespace lansong::testing {

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_ = std::make_unique<TempFolder>();
        // A full path keeps the test's socket away from a real running program's.
        name_ = QString::fromStdString(folder_->native("instance"));
    }
    void cleanup() { folder_.reset(); }

    void aLaterStartFindsTheFirstAndGivesWay() {
        qt::SingleInstance first(name_);
        QSignalSpy forward(&first, &qt::SingleInstance::forwardRequested);
        QVERIFY(first.claim());

        qt::SingleInstance second(name_);
        MessageRecorder host;
        QVERIFY(!qt::claimOrGiveWay(second, host));
        QCOMPARE(host.shown(),
                 std::vector<std::string>{"岚松提醒您： 请不要重复打开《岚松采集器》！"});
        QTRY_COMPARE(forward.count(), 1);
    }

    void theFirstWindowComesForwardWhenAskedTo() {
        WindowFixture w;
        qt::SingleInstance first(name_);
        QObject::connect(&first, &qt::SingleInstance::forwardRequested, &w.window,
                         &qt::MainWindow::bringForward);
        QVERIFY(first.claim());
        w.window.hide();

        qt::SingleInstance second(name_);
        QVERIFY(!second.claim());
        QTRY_VERIFY(w.window.isVisible());
    }

    // The host's side of the channel against the window's: the lines arrive whole, the
    // window's answer goes back, and nothing asks the window to come forward.
    void theHostHandsLinesToTheRunningWindow() {
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_->path()));
        qt::SingleInstance window(
            qt::instanceSocketName(QString::fromUtf8(settings::applicationTitle)));
        QSignalSpy forward(&window, &qt::SingleInstance::forwardRequested);
        QVERIFY(window.claim());
        std::vector<std::vector<std::string>> taken;
        window.setLineTaker([&taken](const std::vector<std::string>& lines) {
            taken.push_back(lines);
            return IntakeAnswer::queued;
        });

        const std::vector<std::string> lines = {"https://item.taobao.com/item.htm?id=1",
                                                "https://detail.1688.com/offer/2.html"};
        QCOMPARE(handOver(linesMessage(lines)), std::optional<IntakeAnswer>(IntakeAnswer::queued));
        QCOMPARE(taken, std::vector<std::vector<std::string>>{lines});
        QTest::qWait(100);
        QCOMPARE(forward.count(), 0);
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // A window that is starting takes no lines yet: the host asks again until it does.
    void aWindowNotReadyYetIsAskedAgain() {
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_->path()));
        qt::SingleInstance window(
            qt::instanceSocketName(QString::fromUtf8(settings::applicationTitle)));
        QVERIFY(window.claim());
        int asked = 0;
        QTimer::singleShot(500, &window, [&window, &asked] {
            window.setLineTaker([&asked](const std::vector<std::string>&) {
                ++asked;
                return IntakeAnswer::started;
            });
        });

        QCOMPARE(handOver(linesMessage({"https://item.taobao.com/item.htm?id=1"})),
                 std::optional<IntakeAnswer>(IntakeAnswer::started));
        QCOMPARE(asked, 1);
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void whatIsNoMessageOfTheChannelIsRefused() {
        qt::SingleInstance window(name_);
        QSignalSpy forward(&window, &qt::SingleInstance::forwardRequested);
        QVERIFY(window.claim());
        int taken = 0;
        window.setLineTaker([&taken](const std::vector<std::string>&) {
            ++taken;
            return IntakeAnswer::started;
        });
        const std::pair<QByteArray, QByteArray> cases[] = {
            {QByteArrayLiteral("GET / HTTP/1.1\r\n\r\n"), QByteArrayLiteral("bad-message\n")},
            {QByteArrayLiteral("lansong-lines 1 999999999\n"), QByteArrayLiteral("bad-message\n")},
            {QByteArrayLiteral("lansong-lines 1 2000000\n"), QByteArrayLiteral("too-large\n")},
            {QByteArrayLiteral("lansong-lines 1 5\nab\tc\n"), QByteArrayLiteral("bad-message\n")},
        };
        for (const auto& [sent, answer] : cases) QCOMPARE(exchange(sent), answer);
        QCOMPARE(taken, 0);
        QTest::qWait(100);
        QCOMPARE(forward.count(), 0);
    }

    void aSocketLeftByACrashIsReplaced() {
        QFile stale(name_);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        qt::SingleInstance first(name_);
        MessageRecorder host;
        QVERIFY(qt::claimOrGiveWay(first, host));
        QVERIFY(host.shown().empty());
        qt::SingleInstance second(name_);
        QVERIFY(!second.claim());
    }

    void aFinishedInstanceLeavesTheWayFree() {
        {
            qt::SingleInstance first(name_);
            QVERIFY(first.claim());
        }
        qt::SingleInstance next(name_);
        QVERIFY(next.claim());
    }

    void theSocketIsNamedAfterTheTitleInTheRuntimeFolder() {
        const QString title = QString::fromUtf8("《岚松采集器》a/b V7.1");
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_->path()));
        QCOMPARE(qt::instanceSocketName(title), QString::fromStdString(folder_->path()) +
                                                    QString::fromUtf8("/《岚松采集器》a_b V7.1"));
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // Without a runtime folder: a folder of the user's own, named with the user's id, under the
    // temporary folder; nobody else may enter it.
    void withoutARuntimeFolderTheSocketIsInAPrivateFolder() {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QByteArray::fromStdString(folder_->path()));
        const QString folder = QString::fromStdString(folder_->path()) +
                               QStringLiteral("/lansong-%1").arg(::geteuid());

        QCOMPARE(qt::instanceSocketName(QStringLiteral("title")),
                 folder + QStringLiteral("/title"));
        QCOMPARE(modeOf(folder), 0700);

        // Made loose by someone (by the user: nobody else may change it): tightened again.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QCOMPARE(qt::instanceSocketName(QStringLiteral("title")),
                 folder + QStringLiteral("/title"));
        QCOMPARE(modeOf(folder), 0700);

        // Two starts find each other there.
        qt::SingleInstance first(qt::instanceSocketName(QStringLiteral("title")));
        QVERIFY(first.claim());
        qt::SingleInstance second(qt::instanceSocketName(QStringLiteral("title")));
        QVERIFY(!second.claim());

        // A title too long for a socket's path gets a short name in the same folder.
        QCOMPARE(qt::instanceSocketName(QString(200, QLatin1Char('t'))),
                 folder + QStringLiteral("/instance"));
        qunsetenv("TMPDIR");
    }

    void aFolderThatIsNotTheUsersOwnIsNotUsed() {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QByteArray::fromStdString(folder_->path()));
        const QByteArray place = QFile::encodeName(QString::fromStdString(folder_->path()) +
                                                   QStringLiteral("/lansong-%1").arg(::geteuid()));
        const QByteArray elsewhere = QByteArray::fromStdString(folder_->native("elsewhere"));
        QVERIFY(::mkdir(elsewhere.constData(), 0700) == 0);

        // A link put in its place, say by another user: neither followed nor changed.
        QVERIFY(::symlink(elsewhere.constData(), place.constData()) == 0);
        QCOMPARE(qt::instanceSocketName(QStringLiteral("title")), QString());
        QVERIFY(::unlink(place.constData()) == 0);

        // Another user's folder, where the test may hand one over (as root).
        QVERIFY(::mkdir(place.constData(), 0700) == 0);
        if (::chown(place.constData(), 65534, 65534) == 0) {
            QCOMPARE(qt::instanceSocketName(QStringLiteral("title")), QString());
        }
        QVERIFY(::rmdir(place.constData()) == 0);
        qunsetenv("TMPDIR");

        // Then the program runs, unguarded.
        qt::SingleInstance unguarded{QString()};
        QVERIFY(unguarded.claim());
        qt::SingleInstance another{QString()};
        QVERIFY(another.claim());
    }

private:
    // What the window answers `sent`, from a thread of its own while this one runs the loop.
    QByteArray exchange(const QByteArray& sent) const {
        auto answer = std::async(std::launch::async, [this, &sent] {
            QLocalSocket socket;
            socket.connectToServer(name_);
            if (!socket.waitForConnected(2000)) return QByteArray("no connection");
            socket.write(sent);
            socket.waitForBytesWritten(2000);
            QByteArray got;
            while (!got.endsWith('\n') && socket.waitForReadyRead(2000)) got += socket.readAll();
            return got;
        });
        while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        return answer.get();
    }

    // The host's hand-over, on a thread of its own while this one runs the window's loop.
    static std::optional<IntakeAnswer> handOver(const std::string& message) {
        std::string error;
        auto answer = std::async(std::launch::async,
                                 [&message, &error] { return handToWindow(message, error); });
        while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        const std::optional<IntakeAnswer> got = answer.get();
        if (!got) qWarning("%s", error.c_str());
        return got;
    }

    static int modeOf(const QString& path) {
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return -1;
        return static_cast<int>(status.st_mode & 07777);
    }

    std::unique_ptr<TempFolder> folder_;
    QString name_;
};

}  // namespace lansong::testing

QTEST_MAIN(lansong::testing::SingleInstanceTest)
#include "single_instance_test.moc"
