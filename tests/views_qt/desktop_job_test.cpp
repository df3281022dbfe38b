// A whole job run from the window against the loopback fixture server: direct pictures and one
// item page, typed into the box and started with the button. Workers report through the model;
// the window's event loop carries their changes to the widgets and runs every tick.
#include <httplib.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "model/settings.h"
#include "support/fixture_server.h"
#include "support/temp_folder.h"
#include "views/qt/failures_dialog.h"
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

QAction* menuEntry(qt::MainWindow& window, const QString& caption) {
    for (QAction* action : window.contextMenu()->actions()) {
        if (action->text() == caption) return action;
    }
    return nullptr;
}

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
        auto* log = w.find<QPlainTextEdit>(Control::downloadLogBox);
        for (const char* path : {"/direct/a.jpg", "/direct/b.png", "/img/m1.jpg", "/img/m2.jpg"}) {
            QTRY_VERIFY2(log->toPlainText().contains(QString::fromStdString(server.url(path))),
                         path);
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
        // The log takes its lines at its own tick, a moment after the status.
        const auto log = [&w] {
            return w.find<QPlainTextEdit>(Control::downloadLogBox)->toPlainText();
        };
        for (const char* path : {"/gone.jpg", "/gone.htm?id=1"}) {
            const QString line =
                u8("【失败】") + QString::fromStdString(server.url(path)) + u8("：HTTP 404");
            QTRY_VERIFY2(log().split(QLatin1Char('\n')).contains(line), qPrintable(log()));
        }
        QVERIFY(w.host.shown().empty());
    }

    // While the job runs the title says its lines done of all; at its end the title is the
    // program's again, the end is told once with its new files and failures, and a click on
    // that notice, or the menu's entry, opens the job's folder.
    void theJobCanBeFollowedFromItsTitleAndFoundFromItsNotice() {
        FixtureServer server;
        server.serve("/p/a.jpg", "PICTURE A", "image/jpeg");
        TempFolder save;
        WindowFixture w;
        std::vector<JobEndNotice> notices;
        w.window.setNoticeShower(
            [&notices](const JobEndNotice& notice) { notices.push_back(notice); });
        std::vector<std::string> titles;
        std::mutex titlesMutex;
        w.model.subscribe([&](Control control, Property property) {
            if (control != Control::mainWindow || property != Property::text) return;
            const std::lock_guard<std::mutex> lock(titlesMutex);
            titles.push_back(utf8OfText(w.model.text(Control::mainWindow)));
        });
        QVERIFY(w.showActive());
        const QString resting = u8(settings::applicationTitle);
        QCOMPARE(w.window.windowTitle(), resting);
        QAction* openFolder = menuEntry(w.window, u8("打开任务文件夹"));
        QVERIFY(openFolder != nullptr && !openFolder->isEnabled());
        w.model.setText(Control::saveFolderBox, save.text());
        w.find<QPlainTextEdit>(Control::itemUrlBox)
            ->setPlainText(
                QString::fromStdString(server.url("/p/a.jpg") + "\n" + server.url("/p/gone.jpg")));
        QTest::mouseClick(w.find<QPushButton>(Control::startButton), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.model.enabled(Control::startButton), kJobLimitMs);
        w.jobs.waitUntilEnded();

        QTRY_COMPARE(notices.size(), std::size_t{1});
        QCOMPARE(w.window.windowTitle(), resting);
        const std::string title = settings::applicationTitle;
        {
            const std::lock_guard<std::mutex> lock(titlesMutex);
            QCOMPARE(titles, (std::vector<std::string>{"（0/2）" + title, "（1/2）" + title,
                                                       "（2/2）" + title, title}));
        }
        const Text folder = w.jobs.lastJobFolder();
        QCOMPARE(utf8OfText(notices[0].title), std::string("全部下载完毕"));
        QCOMPARE(utf8OfText(notices[0].message),
                 std::string("新下载1个文件，有1个图片下载失败。点击这里打开任务文件夹。"));
        QCOMPARE(notices[0].folder, folder);

        w.window.noticeClicked();
        QTRY_VERIFY(openFolder->isEnabled());
        openFolder->trigger();
        QCOMPARE(w.opener.requests, (std::vector<std::string>{"open " + utf8OfText(folder),
                                                              "open " + utf8OfText(folder)}));
        // Nothing more is told until another job ends.
        w.model.setEnabled(Control::startButton, false);
        w.model.setEnabled(Control::startButton, true);
        QCOMPARE(notices.size(), std::size_t{1});
    }

    // A page that is no item page (a login or verification wall) offers the page in the browser
    // and the browser's login; a failure of another kind offers neither. Each reason is whole:
    // on hover and in the copy of the rows.
    void aWallOffersTheBrowserAndItsLoginAndEveryReasonIsWhole() {
        FixtureServer server;
        server.serve("/login.htm", "<html><body>please log in</body></html>", "text/html");
        const std::string wall = server.url("/login.htm?id=5");
        const std::string gone = server.url("/gone.jpg");
        TempFolder save;
        WindowFixture w;
        int picks = 0;
        w.actions.setPicker(
            [&picks](const Text&, const Text&, const std::vector<Text>&, std::size_t) {
                ++picks;
                return std::optional<std::size_t>();
            });
        QVERIFY(w.showActive());
        w.model.setText(Control::saveFolderBox, save.text());
        w.find<QPlainTextEdit>(Control::itemUrlBox)
            ->setPlainText(QString::fromStdString(gone + "\n" + wall));
        QTest::mouseClick(w.find<QPushButton>(Control::startButton), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.model.enabled(Control::startButton), kJobLimitMs);
        w.jobs.waitUntilEnded();

        QAction* show = menuEntry(w.window, u8("查看失败的项…"));
        QTRY_VERIFY(show->isEnabled());
        show->trigger();
        qt::FailuresDialog* dialog = w.window.failuresDialog();
        QTreeWidget* list = dialog->list();
        QCOMPARE(list->topLevelItemCount(), 2);
        QPushButton* browser = dialog->remedyButton(FailureRemedy::openInBrowser);
        QPushButton* login = dialog->remedyButton(FailureRemedy::useBrowserLogin);
        QCOMPARE(browser->text(), u8("在浏览器中打开"));
        QCOMPARE(login->text(), u8("使用浏览器的登录信息…"));
        QVERIFY(browser->isVisible() && browser->isEnabled() && login->isEnabled());
        const QString wallReason = qt::qtText(chineseWords(reasonOf(ReasonKind::notAnItemPage)));
        QTreeWidgetItem* wallRow = list->topLevelItem(1);
        QCOMPARE(wallRow->text(3), wallReason);
        QCOMPARE(wallRow->toolTip(3), wallReason);
        QVERIFY(dialog->detailsText().contains(wallReason));

        // The 404 picked: nothing to offer.
        list->topLevelItem(0)->setSelected(true);
        QVERIFY(!browser->isEnabled() && !login->isEnabled());
        list->clearSelection();
        wallRow->setSelected(true);
        QTest::mouseClick(browser, Qt::LeftButton);
        QCOMPARE(w.opener.requests, std::vector<std::string>{"address " + wall});
        QTest::mouseClick(login, Qt::LeftButton);
        QCOMPARE(picks, 1);
        dialog->close();
    }

    // The failures are listed apart from the log, their addresses copied, and the one action
    // runs only them again in the job's folder, which then holds everything.
    void theFailuresAreListedCopiedAndRunAgainAlone() {
        FixtureServer server;
        std::atomic<bool> up = false;  // the site answers the failing addresses once it is up
        const std::string base = server.url("");
        server.serve("/p/ok1.jpg", "PICTURE OK1", "image/jpeg");
        server.serve("/p/ok2.jpg", "PICTURE OK2", "image/jpeg");
        server.serve("/img/m1.jpg", "PICTURE M1", "image/jpeg");
        server.handle("/p/late.jpg", [&up](const httplib::Request&, httplib::Response& r) {
            r.status = up ? 200 : 404;
            if (up) r.set_content("PICTURE LATE", "image/jpeg");
        });
        server.handle("/late.htm", [&up, base](const httplib::Request&, httplib::Response& r) {
            r.status = up ? 200 : 404;
            if (up) {
                r.set_content(
                    textOfUtf8("<title>宝贝-淘宝网</title><img src=\"" + base + "/img/m1.jpg\">"),
                    "text/html");
            }
        });
        const std::string late = server.url("/p/late.jpg");
        const std::string page = server.url("/late.htm?id=7");

        TempFolder save;
        WindowFixture w;
        QVERIFY(w.showActive());
        w.model.setText(Control::saveFolderBox, save.text());
        w.model.setChecked(Control::packageExportOption, false);
        w.find<QPlainTextEdit>(Control::itemUrlBox)
            ->setPlainText(QString::fromStdString(server.url("/p/ok1.jpg") + "\n" + late + "\n" +
                                                  page + "\n" + server.url("/p/ok2.jpg")));
        QTest::mouseClick(w.find<QPushButton>(Control::startButton), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.model.enabled(Control::startButton), kJobLimitMs);
        w.jobs.waitUntilEnded();

        // The list: exactly the two failures, with their lines, addresses and reasons.
        QAction* show = menuEntry(w.window, u8("查看失败的项…"));
        QVERIFY(show != nullptr);
        QTRY_VERIFY(show->isEnabled());  // once the window has taken the job's end
        show->trigger();
        qt::FailuresDialog* dialog = w.window.failuresDialog();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        QStringList rows;
        for (int i = 0; i < dialog->list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = dialog->list()->topLevelItem(i);
            rows << QStringList{row->text(0), row->text(1), row->text(2), row->text(3)}.join(
                QLatin1Char('|'));
        }
        rows.sort();
        const QString lateUrl = QString::fromStdString(late);
        const QString pageUrl = QString::fromStdString(page);
        QCOMPARE(rows, (QStringList{
                           u8("第2行|") + lateUrl + QLatin1Char('|') + lateUrl + u8("|HTTP 404"),
                           u8("第3行|") + pageUrl + QLatin1Char('|') + pageUrl + u8("|HTTP 404")}));
        dialog->close();

        // The copy: the failed addresses, one a line, in the order they failed.
        QGuiApplication::clipboard()->clear();
        menuEntry(w.window, u8("复制失败的地址"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), lateUrl + u8("\n") + pageUrl + u8("\n"));

        // The retry: only what failed is asked for, in the same job folder.
        const Text folder = w.jobs.lastJobFolder();
        server.clearRequests();
        up = true;
        QAction* retry = menuEntry(w.window, u8("重新下载失败的项"));
        QVERIFY(retry->isEnabled());
        retry->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.model.enabled(Control::startButton) && !w.jobs.running(),
                                 kJobLimitMs);
        w.jobs.waitUntilEnded();

        std::vector<std::string> asked;
        for (const RecordedRequest& request : server.requests()) asked.push_back(request.path);
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, (std::vector<std::string>{"/img/m1.jpg", "/late.htm", "/p/late.jpg"}));
        QCOMPARE(w.jobs.lastJobFolder(), folder);
        QVERIFY(w.model.failures().items.empty());
        QTRY_VERIFY(w.find<QLabel>(Control::statusLabel)->text().endsWith(u8("全部下载完毕！")));
        std::vector<std::string> pictures;
        for (const std::string& content : contentsUnder(nativePath(folder))) {
            if (content.rfind("PICTURE", 0) == 0) pictures.push_back(content);
        }
        QCOMPARE(pictures, (std::vector<std::string>{"PICTURE LATE", "PICTURE M1", "PICTURE OK1",
                                                     "PICTURE OK2"}));
        QVERIFY(w.host.shown().empty());
    }
};

}  // namespace lansong::testing

QTEST_MAIN(lansong::testing::DesktopJobTest)
#include "desktop_job_test.moc"
