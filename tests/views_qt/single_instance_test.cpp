// One running window: a later start finds the first through its local socket, asks it to come
// forward and gives way with the refusal message.
#include "views/qt/single_instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>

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

    void theSocketIsNamedAfterTheTitle() {
        const QString title = QString::fromUtf8("《岚松采集器》a/b V7.1");
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_->path()));
        QCOMPARE(qt::instanceSocketName(title), QString::fromStdString(folder_->path()) +
                                                    QString::fromUtf8("/《岚松采集器》a_b V7.1"));
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(qt::instanceSocketName(title), QString::fromUtf8("《岚松采集器》a_b V7.1"));
    }

private:
    std::unique_ptr<TempFolder> folder_;
    QString name_;
};

}  // namespace lansong::testing

QTEST_MAIN(lansong::testing::SingleInstanceTest)
#include "single_instance_test.moc"
