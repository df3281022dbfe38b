// A whole job run from the window against the loopback fixture server: direct pictures and one
// item page, typed into the box and started with the button. Workers report through the model;
// the window's event loop carries their changes to the widgets and runs every tick.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

#include "foundation/edge_encoding.h"
#include "support/fixture_server.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

namespace lansong::testing {
namespace {

// The contents of every file under `folder`, sorted.
std::vector<std::string> contentsUnder(const std::string& folder) {
    std::vector<std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || isJobRecord(entry.path())) continue;
        contents.push_back(readNativeFile(entry.path().string()));
    }
    std::sort(contents.begin(), contents.end());
    return contents;
}

constexpr int kJobLimitMs = 30000;

}  // namespace

class DesktopJobTest : public QObject {
    Q_OBJECT

private slots:
    void aJobOfPicturesAndAnItemPageRunsFromTheWindow() {
        FixtureServer server;
        server.serve("/direct/a.jpg", "PICTURE A", "image/jpeg");
        server.serve("/direct/b.png", "PICTURE B", "image/png");
        server.serve("/img/m1.jpg", "PICTURE M1", "image/jpeg");
        server.serve("/img/m2.jpg", "PICTURE M2", "image/jpeg");
        server.serve("/item.htm",
                     textOfUtf8("<html><head><title>测试宝贝-淘宝网</title></head><body>"
                                "<img src=\"" +
                                server.url("/img/m1.jpg") +
                                "\">"
                                "<img src=\"" +
                                server.url("/img/m2.jpg") +
                                "\">"
                                "</body></html>"));

        TempFolder save;
        WindowFixture w;
        QVERIFY(w.showActive());
        w.model.setText(Control::saveFolderBox, save.text());

        // The event loop keeps turning while the workers download.
        int turns = 0;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&turns] { ++turns; });
        heartbeat.start(1);

        auto* box = w.find<QPlainTextEdit>(Control::itemUrlBox);
        box->setFocus();
        box->setPlainText(QString::fromStdString(server.url("/direct/a.jpg") + "\n\n" +
                                                 server.url("/direct/b.png") + "\n" +
                                                 server.url("/item.htm?id=42")));
        auto* start = w.find<QPushButton>(Control::startButton);
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(!box->isEnabled());
        QVERIFY(!start->isEnabled());

        const auto finished = [&w] {
            return w.model.enabled(Control::startButton) &&
                   findText(w.model.text(Control::statusLabel), GBK_TEXT("全部下载完毕")) != -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(finished(), kJobLimitMs);
        w.jobs.waitUntilEnded();

        // The widgets show the end of the job.
        QTRY_VERIFY(start->isEnabled());
        QVERIFY(box->isEnabled());
        QCOMPARE(start->text(), u8("立即下载"));
        QCOMPARE(w.find<QLabel>(Control::statusLabel)->text(), u8("（3/3）全部下载完毕！"));
        const QString log = w.find<QPlainTextEdit>(Control::downloadLogBox)->toPlainText();
        for (const char* path : {"/direct/a.jpg", "/direct/b.png", "/img/m1.jpg", "/img/m2.jpg"}) {
            QVERIFY2(log.contains(QString::fromStdString(server.url(path))), path);
        }

        // Every picture is on disk, each once, and the item page was fetched.
        const std::vector<std::string> expected = {"PICTURE A", "PICTURE B", "PICTURE M1",
                                                   "PICTURE M2"};
        std::vector<std::string> pictures;
        for (const std::string& content : contentsUnder(save.path())) {
            if (content.rfind("PICTURE", 0) == 0) pictures.push_back(content);
        }
        QCOMPARE(pictures, expected);
        QVERIFY(server.requestCount("/item.htm") >= 1);
        QVERIFY(w.host.shown().empty());

        // The blank line went when the click took the focus from the box: three lines.
        QCOMPARE(w.find<QLabel>(Control::statusLabel)->text(), u8("（3/3）全部下载完毕！"));
        QVERIFY(turns > 0);
    }

    void failuresShowInTheLogMarkedAsFailedAndInTheEndStatus() {
        FixtureServer server;
        TempFolder save;
        WindowFixture w;
        QVERIFY(w.showActive());
        w.model.setText(Control::saveFolderBox, save.text());

        auto* box = w.find<QPlainTextEdit>(Control::itemUrlBox);
        box->setPlainText(
            QString::fromStdString(server.url("/gone.jpg") + "\n" + server.url("/gone.htm?id=1")));
        QTest::mouseClick(w.find<QPushButton>(Control::startButton), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.model.enabled(Control::startButton), kJobLimitMs);
        w.jobs.waitUntilEnded();

        QTRY_COMPARE(w.find<QLabel>(Control::statusLabel)->text(),
                     u8("（2/2）全部下载完毕！有1个地址处理失败，有1个图片下载失败。"));
        const QString log = w.find<QPlainTextEdit>(Control::downloadLogBox)->toPlainText();
        for (const char* path : {"/gone.jpg", "/gone.htm?id=1"}) {
            const QString line =
                u8("【失败】") + QString::fromStdString(server.url(path)) + u8("：HTTP 404");
            QVERIFY2(log.split(QLatin1Char('\n')).contains(line), qPrintable(log));
        }
        QVERIFY(w.host.shown().empty());
    }
};

}  // namespace lansong::testing

QTEST_MAIN(lansong::testing::DesktopJobTest)
#include "desktop_job_test.moc"
