// Files dropped onto itemUrlBox, delivered as the window system delivers them: a drag entering
// the box's viewport, then the drop.
#include "views/qt/item_url_box.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>
#include <memory>

#include "model/initial_texts.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

namespace lansong::testing {

class ItemUrlBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_ = std::make_unique<TempFolder>();
        w_ = std::make_unique<WindowFixture>();
        QVERIFY(w_->showActive());
        box_ = w_->find<QPlainTextEdit>(Control::itemUrlBox);
    }
    void cleanup() {
        w_.reset();
        folder_.reset();
    }

    void aTextFileReplacesTheBoxAndTakesTheFocus() {
        w_->model.setText(Control::itemUrlBox, "old line");
        QVERIFY(
            drop(files({file("list.txt", std::string("http://a.cn/1\r\nhttp://a.cn/2\0x", 30))})));
        QCOMPARE(w_->model.text(Control::itemUrlBox), Text("http://a.cn/1\r\nhttp://a.cn/2"));
        QCOMPARE(box_->toPlainText(), QStringLiteral("http://a.cn/1\nhttp://a.cn/2"));
        QVERIFY(box_->hasFocus());
    }

    void dataPackagesAreAddedLineByLine() {
        const QString first = file("一.csv", "x");
        const QString second = file("two.csv", "y");
        QVERIFY(drop(files({first})));
        QCOMPARE(box_->toPlainText(), first);
        QVERIFY(drop(files({second})));
        QCOMPARE(box_->toPlainText(), first + QLatin1Char('\n') + second);
        QCOMPARE(w_->model.text(Control::itemUrlBox),
                 qt::engineText(first) + "\r\n" + qt::engineText(second));
    }

    // From a browser: a link (text/uri-list, the browser's text/plain beside it or not) or a
    // selection of text; each adds its lines at the end, as a paste would.
    void textAndLinksDraggedFromABrowserAddTheirLines() {
        auto text = std::make_unique<QMimeData>();
        text->setText(QStringLiteral("http://a.cn/1.jpg"));
        QVERIFY(drop(std::move(text)));
        QCOMPARE(box_->toPlainText(), QStringLiteral("http://a.cn/1.jpg"));
        QVERIFY(box_->hasFocus());

        auto links = std::make_unique<QMimeData>();
        links->setUrls({QUrl(QStringLiteral("http://a.cn/item.htm?id=2")),
                        QUrl(QStringLiteral("http://a.cn/宝贝.jpg"))});
        QVERIFY(drop(std::move(links)));
        auto selection = std::make_unique<QMimeData>();
        selection->setText(QStringLiteral("  http://a.cn/3.jpg\n\nhttp://a.cn/4.jpg \n"));
        QVERIFY(drop(std::move(selection)));
        QCOMPARE(w_->model.text(Control::itemUrlBox),
                 Text("http://a.cn/1.jpg\r\nhttp://a.cn/item.htm?id=2\r\n"
                      "http://a.cn/%E5%AE%9D%E8%B4%9D.jpg\r\nhttp://a.cn/3.jpg\r\n"
                      "http://a.cn/4.jpg"));

        // Nothing to add is refused at the door.
        auto blank = std::make_unique<QMimeData>();
        blank->setText(QStringLiteral(" \n"));
        QVERIFY(!drop(std::move(blank)));
    }

    void otherDropsChangeNothing() {
        // Files are taken, but two at once, upper-case suffixes and other kinds do nothing.
        const QString txt = file("a.txt", "line");
        const QString csv = file("b.csv", "x");
        QVERIFY(drop(files({txt, csv})));
        QVERIFY(drop(files({file("c.TXT", "line")})));
        QVERIFY(drop(files({file("d.CSV", "x")})));
        QVERIFY(drop(files({file("e.jpg", "x")})));
        QCOMPARE(w_->model.text(Control::itemUrlBox), placeholderText());
        QCOMPARE(box_->toPlainText(), qt::qtText(placeholderText()));
        QVERIFY(!box_->hasFocus());
    }

    void ctrlReturnStartsTheJobAndTypesNoLineBreak() {
        box_->setFocus();
        QTest::keyClicks(box_, QStringLiteral("abc"));
        QTest::keyClick(box_, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w_->starts, 1);
        QCOMPARE(box_->toPlainText(), QStringLiteral("abc"));
        // The start's own rules ran: a list without an address is refused with its message.
        QCOMPARE(w_->host.shown().size(), std::size_t{1});
        QTest::keyClick(box_, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(w_->starts, 2);

        // Return alone is a line break.
        QTest::keyClick(box_, Qt::Key_Return);
        QCOMPARE(w_->starts, 2);
        QCOMPARE(box_->toPlainText(), QStringLiteral("abc\n"));

        // While a job runs the start button is disabled, and the keys start nothing either.
        w_->model.setEnabled(Control::startButton, false);
        QTest::keyClick(box_, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w_->starts, 2);
    }

    void anUnreadableListLeavesTheBoxAndSaysWhy() {
        w_->model.setText(Control::itemUrlBox, "http://a.cn/1");
        QVERIFY(drop(files({QString::fromStdString(folder_->native("gone.txt"))})));
        QCOMPARE(box_->toPlainText(), QStringLiteral("http://a.cn/1"));
        QVERIFY(w_->find<QLabel>(Control::statusLabel)
                    ->text()
                    .startsWith(QString::fromUtf8("无法读取拖入的文件：")));
    }

private:
    QString file(const std::string& name, const std::string& content) {
        writeNativeFile(folder_->native(name), content);
        return QString::fromStdString(folder_->native(name));
    }

    static std::unique_ptr<QMimeData> files(const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }

    // True when the box accepted the drag; the drop follows only then, as on a desktop.
    bool drop(std::unique_ptr<QMimeData> data) {
        QWidget* target = box_->viewport();
        const QPoint at(40, 40);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }

    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<WindowFixture> w_;
    QPlainTextEdit* box_ = nullptr;
};

}  // namespace lansong::testing

QTEST_MAIN(lansong::testing::ItemUrlBoxTest)
#include "item_url_box_test.moc"
