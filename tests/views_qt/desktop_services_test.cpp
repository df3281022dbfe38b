// What the window takes from the desktop: Qt's own dialogs in Chinese, and a message saying
// where a page or folder is when no program on the desktop opens it.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "model/menu_actions.h"
#include "support/temp_folder.h"
#include "views/qt/desktop_opener.h"
#include "views/qt/qt_host.h"
#include "views/qt/qt_translations.h"
#include "window_fixture.h"

namespace lansong::testing {

class DesktopServicesTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        data_ = std::make_unique<TempFolder>();
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data_->native("share")));
        // The help page's version goes into the settings, which stay the test's own.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(data_->native("config")));
    }
    void cleanup() {
        data_.reset();
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    void qtsOwnDialogsSpeakChinese() {
        // Widgets take their captions as they are built, so the translations must be installed
        // before the message box and the chooser exist.
        QVERIFY(qt::installQtTranslations(*QCoreApplication::instance()));

        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), u8("确定"));

        // Qt's own folder chooser, as the window shows it where the desktop has none of its own.
        QFileDialog chooser;
        // The lookups below need Qt's own widget dialog; a native one has no such child widgets.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::Directory);
        auto* lookIn = chooser.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn != nullptr);
        QCOMPARE(lookIn->text(), u8("查找范围："));
        auto* buttons = chooser.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons != nullptr);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), u8("取消"));
    }

    // The box of a job stopped at a wall: its three buttons in their order, each answering as
    // it says.
    void theWallsBoxAnswersByItsButtons() {
        const struct {
            const char* caption;
            WallAnswer answer;
        } presses[] = {{"在浏览器中打开", WallAnswer::openInBrowser},
                       {"继续", WallAnswer::goOn},
                       {"停止", WallAnswer::stop}};
        for (const auto& press : presses) {
            qt::QtHost host;
            QStringList captions;
            QTimer::singleShot(0, [&captions, &press] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box != nullptr);
                for (QAbstractButton* button : box->buttons()) captions.append(button->text());
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == u8(press.caption)) button->click();
                }
            });
            const WallAnswer answer =
                host.askAtWall(GBK_TEXT("第1个地址需要登录"), GBK_TEXT("信息："));
            QCOMPARE(static_cast<int>(answer), static_cast<int>(press.answer));
            captions.sort();
            QStringList expected{u8("在浏览器中打开"), u8("继续"), u8("停止")};
            expected.sort();
            QCOMPARE(captions, expected);
        }
    }

    void whenNoBrowserStartsTheHelpEntrySaysWhereThePageIs() {
        MessageRecorder host;
        QList<QUrl> asked;
        qt::DesktopOpener opener(host, [&asked](const QUrl& url) {
            asked.append(url);
            return false;
        });
        const SystemClock clock;
        MenuActions actions(opener, clock, bytesOfText("<html>help</html>"), {});

        actions.showHelp();

        const std::string page = data_->native("share") + "/lansong/lsjc7_help.html";
        // One URL in the list also shows that a refused page is not tried a second time.
        QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(page))});
        QCOMPARE(host.shown(),
                 std::vector<std::string>{"信息： 无法自动打开，请手动打开：\r\n" + page});
        // The page has to stay on disk after the refusal, or the path in the message would lead
        // nowhere.
        QVERIFY(QFile::exists(QString::fromStdString(page)));
    }

    void aProgramThatTakesItLeavesNoMessage() {
        MessageRecorder host;
        qt::DesktopOpener opener(host, [](const QUrl&) { return true; });
        opener.shellOpen(GBK_TEXT("a\\b.html"));
        opener.openAddress(GBK_TEXT("https://shop.example/"));
        QVERIFY(host.shown().empty());
    }

    void anAddressNoBrowserTakesIsShownToo() {
        MessageRecorder host;
        qt::DesktopOpener opener(host, [](const QUrl&) { return false; });
        // 店 must reach the message as typed, not percent-encoded as in a URL's encoded form.
        opener.openAddress(GBK_TEXT("https://shop.example/店"));
        QCOMPARE(host.shown(), std::vector<std::string>{
                                   "信息： 无法自动打开，请手动打开：\r\nhttps://shop.example/店"});
    }

private:
    std::unique_ptr<TempFolder> data_;
};

}  // namespace lansong::testing

QTEST_MAIN(lansong::testing::DesktopServicesTest)
#include "desktop_services_test.moc"
