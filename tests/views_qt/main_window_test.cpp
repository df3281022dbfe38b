// The main window: its controls and their first states, the option interlocks through real
// clicks, the input box's focus rules, the save-folder buttons, the menu and every place that
// pops it, the links, the tray toggle, and changes made on other threads.
#include "views/qt/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <algorithm>
#include <thread>
#include <utility>

#include "foundation/clock.h"
#include "foundation/native_path.h"
#include "model/initial_texts.h"
#include "model/log_text.h"
#include "model/settings.h"
#include "model/startup.h"
#include "model/window_layout.h"
#include "support/temp_folder.h"
#include "views/qt/skin.h"
#include "window_fixture.h"

namespace lansong::testing {
namespace {

// Runs a real main window against a model, a recording opener and replaceable choosers, all held
// by a WindowFixture. Each test gets a fresh fixture and a temporary folder of its own, with the
// desktop's data and config paths pointed there before the window is built. Tests act on widgets
// through clicks, keys, focus and signals and then read the model or the recorded requests, or
// change the model and read the widgets. Focus and visibility checks need the window shown first,
// and changes from other threads are waited for with the QTRY macros. The application object
// outlives every fixture, so palette and style sheet changes are undone by the tests that make
// them.
struct Placement {
    Control control;
    // The exact class name from the meta object, namespace included. A ClickLabel therefore does
    // not pass as the QLabel it can be used as.
    const char* kind;
    QRect geometry;
    const char* caption;  // null: no fixed caption to check here
};

// Geometry is x, y, width and height within the parent widget. A row with a null caption still has
// its object name, class and geometry checked.
const Placement kPlacements[] = {
    {Control::itemUrlBox, "lansong::qt::ItemUrlBox", {72, 3, 816, 309}, nullptr},
    {Control::mainImagesOption, "QCheckBox", {16, 325, 88, 24}, "下载主图"},
    {Control::detailImagesOption, "QCheckBox", {111, 325, 98, 24}, "下载细节图"},
    {Control::otherImagesOption, "QCheckBox", {220, 325, 116, 24}, "下载其他图"},
    {Control::sortedSaveOption, "QCheckBox", {343, 325, 113, 24}, "智能分类保存"},
    {Control::packageExportOption, "QCheckBox", {468, 325, 116, 24}, "导出CSV数据包"},
    {Control::separatePackageChoice, "QRadioButton", {576, 325, 80, 24}, "独立包"},
    {Control::combinedPackageChoice, "QRadioButton", {648, 329, 72, 16}, "复合包"},
    {Control::stripLinksOption, "QCheckBox", {727, 325, 128, 24}, "自动删除超链接"},
    {Control::saveFolderBox, "QLineEdit", {72, 358, 512, 24}, nullptr},
    {Control::browseButton, "QPushButton", {592, 358, 56, 24}, "浏览"},
    {Control::openFolderButton, "QPushButton", {656, 358, 72, 24}, "打开文件夹"},
    {Control::cssUrlBox, "QPlainTextEdit", {72, 388, 656, 58}, nullptr},
    {Control::downloadLogBox, "QPlainTextEdit", {72, 453, 488, 120}, nullptr},
    {Control::startButton, "QPushButton", {579, 479, 145, 40}, "立即下载"},
    {Control::counterLabel, "lansong::qt::ClickLabel", {565, 533, 168, 49}, settings::contactLine},
    {Control::siteLabel, "QLabel", {584, 449, 144, 24}, settings::siteName},
    {Control::servicePicture, "lansong::qt::ClickLabel", {736, 358, 320, 233}, nullptr},
    {Control::tipsLabel, "lansong::qt::ClickLabel", {904, 12, 147, 278}, nullptr},
    {Control::progressBar, "QProgressBar", {16, 582, 704, 9}, nullptr},
    {Control::statusLabel,
     "QLabel",
     {16, 599, 456, 16},
     "欢迎使用《岚松采集器》，快速打造您的网络商城！"},
    {Control::contactLabel,
     "lansong::qt::ClickLabel",
     {481, 599, 167, 16},
     settings::userGroupLine},
    {Control::serviceChatLink1, "QLabel", {657, 595, 100, 24}, nullptr},
    {Control::serviceChatLink2, "QLabel", {769, 595, 100, 24}, nullptr},
    {Control::shopFavouriteLink, "QLabel", {888, 599, 153, 16}, nullptr},
};

// Tries the base classes in turn: QAbstractButton covers push buttons, check boxes and radio
// buttons alike, and QLabel covers the clickable labels. A QPlainTextEdit matches none of them and
// gives an empty string, so its row in the table must keep a null caption.
QString shownText(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
    return {};
}

// A pixel in the middle of a widget as drawn.
QColor middleColour(QWidget* widget) {
    // grab() renders the widget with its style sheet and palette applied, so this reads what is
    // really painted. The middle is taken from the image's own size, which can exceed the widget's
    // on a scaled display.
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and cleanup() after it. The folder comes first because
    // both variables are built from it, and the window last, so that the settings and help files
    // it deals with land in the temporary folder.
    void init() {
        data_ = std::make_unique<TempFolder>();
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data_->native("share")));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(data_->native("config")));
        w_ = std::make_unique<WindowFixture>();
    }
    void cleanup() {
        // The window goes before the folder, so no fixture is left pointing at files that have
        // been deleted.
        w_.reset();
        data_.reset();
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    void windowIsPlacedAndTitledFromTheSettings() {
        w_->showActive();
        QCOMPARE(w_->window.size(), QSize(1068, 648));
        QCOMPARE(w_->window.pos(), QPoint(50, 50));
        QCOMPARE(w_->window.windowTitle(), u8(settings::applicationTitle));
        QVERIFY(!w_->window.windowIcon().isNull());
    }

    void everyControlSitsAtItsPlaceWithItsCaption() {
        // A failed check returns from the test at once, so the first bad row ends the loop. The
        // null check has to stay ahead of the lines that use the widget.
        for (const Placement& p : kPlacements) {
            QWidget* widget = w_->window.control(p.control);
            const QByteArray name = controlName(p.control);
            QVERIFY2(widget != nullptr, name.constData());
            QCOMPARE(widget->objectName(), QString::fromLatin1(name));
            QCOMPARE(QByteArray(widget->metaObject()->className()), QByteArray(p.kind));
            QCOMPARE(widget->geometry(), p.geometry);
            if (p.caption != nullptr) QCOMPARE(shownText(widget), u8(p.caption));
        }
        // The four fixed captions share the object name "caption". The lists are compared in
        // order, so the window must hold these labels in this order as well as with these texts.
        const QStringList captions = {u8("淘宝地址："), u8("保存位置："), u8("CSS地址："),
                                      u8("图片文件：")};
        QStringList found;
        for (QLabel* label : w_->window.findChildren<QLabel*>(QStringLiteral("caption"))) {
            found.append(label->text());
        }
        QCOMPARE(found, captions);
    }

    void controlsStartInTheirFirstStates() {
        for (Control box :
             {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption,
              Control::sortedSaveOption, Control::packageExportOption, Control::stripLinksOption}) {
            QVERIFY(w_->find<QCheckBox>(box)->isChecked());
        }
        auto* separate = w_->find<QRadioButton>(Control::separatePackageChoice);
        auto* combined = w_->find<QRadioButton>(Control::combinedPackageChoice);
        // Both choices are enabled because the package option starts checked; they are disabled
        // whenever it goes off.
        QVERIFY(!separate->isChecked() && separate->isEnabled());
        QVERIFY(combined->isChecked() && combined->isEnabled());
        // The box cannot be typed in; the browse button is the user's way to change it.
        QVERIFY(!w_->find<QLineEdit>(Control::saveFolderBox)->isEnabled());
        QVERIFY(w_->find<QPushButton>(Control::startButton)->isEnabled());
        auto* box = w_->find<QPlainTextEdit>(Control::itemUrlBox);
        QVERIFY(box->isEnabled());
        // The placeholder is real text in the document, not Qt's own placeholder property, which
        // toPlainText() would not return. That is why the box has to remove it on entry and put it
        // back on leaving.
        QCOMPARE(box->toPlainText(), qt::qtText(placeholderText()));
        QCOMPARE(w_->find<QProgressBar>(Control::progressBar)->value(), 0);
        QCOMPARE(w_->find<QProgressBar>(Control::progressBar)->maximum(), 100);
        const QPixmap picture = w_->find<QLabel>(Control::servicePicture)->pixmap();
        // The picture is exactly as large as its label in the placement table, so nothing is cut
        // off or left blank.
        QCOMPARE(picture.size(), QSize(320, 233));
    }

    void theTipsReadExactly() {
        const QString html = w_->find<QLabel>(Control::tipsLabel)->text();
        QString expected = qt::qtText(tipsText());
        // The model's text breaks lines with CRLF, while a Qt document gives a bare line feed.
        // Without this step the comparison would fail at the first line break.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Going through a document fragment removes the label's markup and decodes its entities,
        // leaving only the words a reader sees.
        QCOMPARE(QTextDocumentFragment::fromHtml(html).toPlainText(), expected);
        QVERIFY(expected.startsWith(u8("您知道吗？\n\n\u3000\u30001、")));
    }

    void theLogsAreGreyOutOfTheTabOrderWithOrWithoutTheSkin() {
        w_->showActive();
        // The plain look is tested first, then the skin is applied to the window already on
        // screen. The grey must come out as 236 both times, so neither the widgets nor the style
        // sheet may drop it.
        for (bool skinned : {false, true}) {
            if (skinned) QVERIFY(qt::applySkin(*qApp));
            for (Control log : {Control::cssUrlBox, Control::downloadLogBox}) {
                auto* box = w_->find<QPlainTextEdit>(log);
                QCOMPARE(middleColour(box->viewport()), QColor(236, 236, 236));
                // Only the Tab flag is ruled out; the boxes may still take the focus by a click.
                QVERIFY(!(box->focusPolicy() & Qt::TabFocus));
            }
        }
        // The style sheet belongs to the application and would otherwise carry over into the tests
        // that follow.
        qApp->setStyleSheet(QString());
    }

    void theLinksShowTheirCaptionsAndOpenTheirTargets() {
        const MakerAddresses& pages = w_->addresses;
        const struct {
            Control link;
            const char* caption;
            Text target;
        } links[] = {
            {Control::serviceChatLink1, settings::serviceChat1Caption, pages.serviceChat1},
            {Control::serviceChatLink2, settings::serviceChat2Caption, pages.serviceChat2},
            {Control::shopFavouriteLink, settings::shopFavouriteCaption, pages.shopFavouriteLink},
        };
        std::vector<std::string> expected;
        w_->showActive();
        for (const auto& l : links) {
            auto* label = w_->find<QLabel>(l.link);
            QVERIFY(label->isVisible());
            QCOMPARE(QTextDocumentFragment::fromHtml(label->text()).toPlainText(), u8(l.caption));
            // The caption check above strips the markup, so the address inside the link is looked
            // for in the raw label text.
            QVERIFY(label->text().contains(qt::qtText(l.target)));
            // Emitting the signal stands for the click, so the test need not know where in the
            // label the link text is drawn.
            emit label->linkActivated(qt::qtText(l.target));
            // The opener records web addresses with the prefix "address " and local files or
            // folders with "open ". One comparison of the whole list after the loop then checks
            // kind, target, order and the absence of extra requests.
            expected.push_back("address " + utf8OfText(l.target));
        }
        QCOMPARE(w_->opener.requests, expected);
    }

    // A default build: no maker's address is set.
    void withoutAddressesNoLinkNoPageEntryAndNoClickablePicture() {
        w_ = std::make_unique<WindowFixture>(bytesOfText("<html>help</html>"), MakerAddresses());
        w_->showActive();
        for (Control link :
             {Control::serviceChatLink1, Control::serviceChatLink2, Control::shopFavouriteLink}) {
            QVERIFY2(!w_->window.control(link)->isVisible(), controlName(link));
        }
        QStringList entries;
        for (QAction* action : w_->window.contextMenu()->actions()) {
            if (!action->isSeparator()) entries << action->text();
        }
        QCOMPARE(
            entries,
            (QStringList{u8("查看失败的项…"), u8("复制失败的地址"), u8("重新下载失败的项"),
                         u8("打开任务文件夹"), u8("继续未完成的任务…"), u8("使用浏览器的登录信息…"),
                         u8("主图视频…"), u8("遇到登录或验证时…"), u8("浏览器标识（User-Agent）…"),
                         u8("安装浏览器扩展…"), u8("使用帮助"), u8("关闭程序")}));

        QWidget* picture = w_->window.control(Control::servicePicture);
        QWidget* counter = w_->window.control(Control::counterLabel);
        QCOMPARE(picture->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(counter->cursor().shape(), Qt::ArrowCursor);
        QTest::mousePress(picture, Qt::LeftButton);
        QTest::mousePress(counter, Qt::LeftButton);
        QVERIFY(w_->opener.requests.empty());
        // The right button still brings the menu.
        QTest::mousePress(picture, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(w_->window.contextMenu()->isVisible());
        w_->window.contextMenu()->hide();
    }

    // Whatever the desktop's theme, the skin's light backgrounds carry its dark text.
    void underADarkDesktopPaletteTheTextStaysReadable() {
        // Kept so that the application's palette can be put back at the end; it is shared by all
        // tests in this program.
        const QPalette before = QApplication::palette();
        QPalette dark;
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            dark.setColor(role, QColor(0x23, 0x26, 0x29));
        }
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            dark.setColor(role, QColor(0xef, 0xf0, 0xf1));
        }
        // The dark palette is set before the skin and before the window is shown, as it would be
        // on a dark desktop when the program starts.
        QApplication::setPalette(dark);
        QVERIFY(qt::applySkin(*qApp));
        w_->showActive();
        auto* box = w_->find<QPlainTextEdit>(Control::itemUrlBox);
        box->setFocus();
        // Entering the box has removed the placeholder, so these wide letters are the only text in
        // it when its pixels are searched further down.
        QTest::keyClicks(box, QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));

        // Each draws its text in a dark colour on a light ground, as the skin says.
        for (Control control :
             {Control::itemUrlBox, Control::saveFolderBox, Control::mainImagesOption,
              Control::separatePackageChoice, Control::statusLabel}) {
            QWidget* widget = w_->window.control(control);
            const QPalette& palette = widget->palette();
            // The limits are chosen so that a colour inherited from the dark palette fails. Its
            // text (239, 240, 241) has a qGray of 239, far above 100, and its ground (35, 38, 41)
            // one of 37, far below 200. The roles are asked of each widget, since an edit box and
            // a label do not use the same ones.
            const int text = qGray(palette.color(widget->foregroundRole()).rgb());
            const int ground = qGray(palette.color(widget->backgroundRole()).rgb());
            QVERIFY2(text < 100, controlName(control));
            QVERIFY2(ground > 200, controlName(control));
        }
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
            QVERIFY(qGray(w_->window.contextMenu()->palette().color(role).rgb()) < 100);
        }
        // The typed text is drawn dark on the box's white.
        const QImage typed = box->viewport()->grab().toImage();
        // Starts at white and keeps the lowest grey found. Smoothed letters have many pale edge
        // pixels, so only the darkest one tells the colour of the strokes.
        int darkest = 255;
        for (int y = 0; y < typed.height(); ++y) {
            for (int x = 0; x < typed.width(); ++x)
                darkest = std::min(darkest, qGray(typed.pixel(x, y)));
        }
        QVERIFY(darkest < 100);
        // The middle of the box is well below the single typed line, so this pixel is bare
        // background, and a lightness of 255 is pure white.
        QCOMPARE(middleColour(box->viewport()).lightness(), 255);
        QApplication::setPalette(before);
        qApp->setStyleSheet(QString());
    }

    void clicksOnTheOptionsFollowTheInterlocks() {
        w_->showActive();
        auto box = [this](Control c) { return w_->find<QCheckBox>(c); };
        auto* separate = w_->find<QRadioButton>(Control::separatePackageChoice);
        auto* combined = w_->find<QRadioButton>(Control::combinedPackageChoice);

        // Unchecking the detail pictures takes the package and the link option with it.
        QTest::mouseClick(box(Control::detailImagesOption), Qt::LeftButton);
        QVERIFY(!box(Control::packageExportOption)->isChecked());
        QVERIFY(!box(Control::stripLinksOption)->isChecked());
        QVERIFY(!separate->isEnabled() && !combined->isEnabled());
        // The model must agree with the widgets, since an interlock that changed only the check
        // boxes would leave the old choice in the model.
        QVERIFY(!w_->model.checked(Control::packageExportOption));
        // Checking it again brings nothing back.
        box(Control::detailImagesOption)->click();
        QVERIFY(!box(Control::packageExportOption)->isChecked());
        QVERIFY(!box(Control::stripLinksOption)->isChecked());

        // The package wants the detail pictures, and leaves sorting and links alone.
        box(Control::detailImagesOption)->click();
        box(Control::sortedSaveOption)->click();
        box(Control::packageExportOption)->click();
        QVERIFY(box(Control::detailImagesOption)->isChecked());
        QVERIFY(separate->isEnabled() && combined->isEnabled());
        QVERIFY(!box(Control::sortedSaveOption)->isChecked());
        QVERIFY(!box(Control::stripLinksOption)->isChecked());

        // Unsorted saving drops the package; sorting again does not restore it.
        box(Control::sortedSaveOption)->click();
        box(Control::sortedSaveOption)->click();
        QVERIFY(!box(Control::packageExportOption)->isChecked());
        QVERIFY(!separate->isEnabled() && !combined->isEnabled());
        QVERIFY(combined->isChecked());  // the choice is kept while disabled

        // The choices are radio buttons of their own.
        box(Control::packageExportOption)->click();
        QTest::mouseClick(separate, Qt::LeftButton);
        QVERIFY(separate->isChecked() && !combined->isChecked());
        QVERIFY(w_->model.checked(Control::separatePackageChoice));
        QVERIFY(!w_->model.checked(Control::combinedPackageChoice));

        // The others have no handler.
        box(Control::mainImagesOption)->click();
        box(Control::otherImagesOption)->click();
        box(Control::stripLinksOption)->click();
        QVERIFY(!w_->model.checked(Control::mainImagesOption));
        QVERIFY(!w_->model.checked(Control::otherImagesOption));
        QVERIFY(w_->model.checked(Control::stripLinksOption));
        QVERIFY(w_->model.checked(Control::packageExportOption));
    }

    void theInputBoxKeepsItsPlaceholderUntilEntered() {
        // Focus counts only in the active window, so the test ends here if the window could not be
        // made active.
        QVERIFY(w_->showActive());
        auto* box = w_->find<QPlainTextEdit>(Control::itemUrlBox);
        auto* start = w_->find<QPushButton>(Control::startButton);
        // The box must not take the focus by itself when the window opens, or the placeholder
        // would vanish before the user had read it.
        QVERIFY(!box->hasFocus());
        QCOMPARE(w_->model.text(Control::itemUrlBox), placeholderText());

        box->setFocus();
        QVERIFY(box->hasFocus());
        QCOMPARE(box->toPlainText(), QString());
        QCOMPARE(w_->model.text(Control::itemUrlBox), Text());

        // Leaving the box while it is empty puts the placeholder back.
        start->setFocus();
        QCOMPARE(box->toPlainText(), qt::qtText(placeholderText()));

        // What the user types reaches the model; blank lines go when the box is left.
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("http://a.cn/1.jpg"));
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, QStringLiteral("http://a.cn/2.jpg"));
        // Three presses of Return make two blank lines, held in the model as three CRLF pairs.
        // They stay while the user is still in the box; moving the focus to the button is what
        // reduces the three breaks to one.
        QCOMPARE(w_->model.text(Control::itemUrlBox),
                 Text("http://a.cn/1.jpg\r\n\r\n\r\nhttp://a.cn/2.jpg"));
        start->setFocus();
        QCOMPARE(w_->model.text(Control::itemUrlBox),
                 Text("http://a.cn/1.jpg\r\nhttp://a.cn/2.jpg"));
        QCOMPARE(box->toPlainText(), QStringLiteral("http://a.cn/1.jpg\nhttp://a.cn/2.jpg"));

        // Coming back keeps the text; a double click clears it and the box keeps the focus.
        box->setFocus();
        QCOMPARE(box->toPlainText(), QStringLiteral("http://a.cn/1.jpg\nhttp://a.cn/2.jpg"));
        // The click goes to the viewport because a QPlainTextEdit is a scroll area, and mouse
        // events over its text arrive there rather than at the outer widget.
        QTest::mouseDClick(box->viewport(), Qt::LeftButton);
        QCOMPARE(w_->model.text(Control::itemUrlBox), Text());
        QVERIFY(box->hasFocus());
        QCOMPARE(box->toPlainText(), QString());
        // Since the double click left the box empty, leaving it brings the placeholder back, and
        // the model receives it too.
        start->setFocus();
        QCOMPARE(w_->model.text(Control::itemUrlBox), placeholderText());
    }

    void theMenuDoesNotCountAsLeavingTheBox() {
        QVERIFY(w_->showActive());
        auto* box = w_->find<QPlainTextEdit>(Control::itemUrlBox);
        box->setFocus();
        w_->window.popUpMenu(w_->window.mapToGlobal(QPoint(20, 300)));
        QVERIFY(w_->window.contextMenu()->isVisible());
        w_->window.contextMenu()->hide();
        // Opening a popup also sends the box a focus-out event. Had that been taken as leaving,
        // the empty box would hold the placeholder again; an empty text shows that it was passed
        // over.
        QCOMPARE(w_->model.text(Control::itemUrlBox), Text());
    }

    void browseFillsTheSaveFolderAndCancelKeepsIt() {
        w_->model.setText(Control::saveFolderBox, "/old/folder");
        QStringList asked;
        QString answer = QStringLiteral("/new/保存");
        // The chooser replaces the real dialog, which would block the test. It holds the answer by
        // reference, so changing that variable later changes what the next click on the browse
        // button gets.
        w_->window.setFolderChooser([&](QWidget*, const QString& title, const QString& start) {
            asked << title << start;
            return answer;
        });
        w_->find<QPushButton>(Control::browseButton)->click();
        // The dialog starts in the folder the box holds at that moment, so the old value must be
        // passed on before it is replaced.
        QCOMPARE(asked, (QStringList{u8("选择要下载的位置"), QStringLiteral("/old/folder")}));
        QCOMPARE(w_->model.text(Control::saveFolderBox), GBK_TEXT("/new/保存"));
        QCOMPARE(w_->find<QLineEdit>(Control::saveFolderBox)->text(), u8("/new/保存"));
        // The choice is remembered for the next start.
        QCOMPARE(readNativeFile(data_->native("config/lansong/settings.conf")),
                 std::string("save_folder=/new/保存\n"));

        // An empty string is how the chooser reports a cancel. It must not be stored, or
        // cancelling would wipe the folder chosen before.
        answer.clear();
        w_->find<QPushButton>(Control::browseButton)->click();
        QCOMPARE(w_->model.text(Control::saveFolderBox), GBK_TEXT("/new/保存"));

        w_->find<QPushButton>(Control::openFolderButton)->click();
        QCOMPARE(w_->opener.requests, std::vector<std::string>{"open /new/保存"});
    }

    void aChosenFolderIsShownAgainAfterARestart() {
        const std::string chosen = data_->native("我的图片");
        // This folder is really made on disk, unlike the paths in the test above, which are only
        // passed around as text.
        QVERIFY(makeNativeFolder(chosen));
        w_->window.setFolderChooser([&](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(chosen);
        });
        w_->find<QPushButton>(Control::browseButton)->click();

        // The program ends and starts again, filling the box as the desktop program does.
        w_.reset();
        w_ = std::make_unique<WindowFixture>();
        // A new window starts with an empty box; the remembered folder appears only once
        // fillSaveFolder() has put it into the model.
        QVERIFY(w_->find<QLineEdit>(Control::saveFolderBox)->text().isEmpty());
        fillSaveFolder(w_->model);
        QCOMPARE(w_->find<QLineEdit>(Control::saveFolderBox)->text(),
                 QString::fromStdString(chosen));
    }

    void theMenuHasItsEntriesAndEachDoesItsJob() {
        QMenu* menu = w_->window.contextMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("contextMenu"));
        QCOMPARE(menu->title(), u8("右键菜单"));
        QStringList entries;
        for (QAction* action : menu->actions()) {
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        // The failures' entries wait for a job with failures, the job folder's for a job (see
        // desktop_job_test).
        const QStringList expected = {u8("查看失败的项…"),
                                      u8("复制失败的地址"),
                                      u8("重新下载失败的项"),
                                      u8("打开任务文件夹"),
                                      QStringLiteral("-"),
                                      u8("打开作者淘宝店"),
                                      u8("收藏作者淘宝店"),
                                      u8("收藏客服淘宝店"),
                                      QStringLiteral("-"),
                                      u8("打开官方网站"),
                                      u8("下载新版本"),
                                      u8(settings::promotedCaption),
                                      QStringLiteral("-"),
                                      u8("继续未完成的任务…"),
                                      QStringLiteral("-"),
                                      u8("使用浏览器的登录信息…"),
                                      u8("主图视频…"),
                                      u8("遇到登录或验证时…"),
                                      u8("浏览器标识（User-Agent）…"),
                                      QStringLiteral("-"),
                                      u8("安装浏览器扩展…"),
                                      u8("使用帮助"),
                                      u8("关闭程序")};
        QCOMPARE(entries, expected);

        QVERIFY(w_->showActive());
        int picks = 0;  // the browser's and the settings' entries ask, and are cancelled here
        w_->actions.setPicker(
            [&picks](const Text&, const Text&, const std::vector<Text>&, std::size_t) {
                ++picks;
                return std::optional<std::size_t>();
            });
        QStringList chooserTitles;  // the continue entry asks for a job folder, cancelled here
        w_->window.setFolderChooser(
            [&chooserTitles](QWidget*, const QString& title, const QString&) {
                chooserTitles << title;
                return QString();
            });
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) action->trigger();
        }
        QCOMPARE(picks, 4);
        QCOMPARE(chooserTitles, QStringList{qt::qtText(continueChooserTitle())});
        // The extension's guide stays open beside the browser, the path to paste on the
        // clipboard: the folder that ships beside the program, or its .xpi.
        auto* guide = w_->window.findChild<QMessageBox*>(QStringLiteral("extensionGuide"));
        QVERIFY(guide != nullptr && guide->isVisible());
        const QString shipped = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                QStringLiteral("/../share/lansong")) +
                                QLatin1Char('/');
        const QString pasted = QGuiApplication::clipboard()->text();
        QVERIFY2(pasted == shipped + QStringLiteral("browser-extension") ||
                     pasted == shipped + QStringLiteral("lansong-browser-extension.xpi"),
                 qPrintable(pasted));
        QVERIFY(guide->text().contains(pasted));
        QVERIFY(guide->textInteractionFlags() & Qt::TextSelectableByMouse);
        const std::string help = nativePath(helpFilePath());
        QCOMPARE(help, data_->native("share/lansong/lsjc7_help.html"));
        QCOMPARE(readNativeFile(help), std::string("<html>help</html>"));
        const MakerAddresses& pages = w_->addresses;
        const std::vector<std::string> opened = {
            "address " + utf8OfText(pages.shop),
            "address " + utf8OfText(pages.shopFavourite),
            "address " + utf8OfText(pages.serviceShopFavourite),
            "address " + utf8OfText(pages.site),
            "address " + utf8OfText(pages.download),
            "address " + utf8OfText(pages.promoted),
            "open " + utf8OfText(helpFilePath()),
        };
        QCOMPARE(w_->opener.requests, opened);
        QCOMPARE(w_->closes, 1);
        QVERIFY(!w_->window.isVisible());
    }

    void theMenuPopsUpWhereTheWindowSays() {
        QVERIFY(w_->showActive());
        QMenu* menu = w_->window.contextMenu();
        struct Press {
            QWidget* widget;
            Qt::MouseButton button;
            QPoint at;
        };
        const Press presses[] = {
            {&w_->window, Qt::RightButton, QPoint(20, 300)},  // the free area
            {w_->window.control(Control::servicePicture), Qt::RightButton, QPoint(10, 10)},
            {w_->window.control(Control::contactLabel), Qt::LeftButton, QPoint(5, 5)},
        };
        for (const Press& press : presses) {
            QVERIFY(!menu->isVisible());
            // Only the press is sent before the check, so the menu must open on the press and not
            // wait for the release. The release is sent after the menu is hidden, so that each
            // press is finished before the next begins.
            QTest::mousePress(press.widget, press.button, Qt::NoModifier, press.at);
            QVERIFY2(menu->isVisible(), qPrintable(press.widget->objectName()));
            menu->hide();
            QTest::mouseRelease(press.widget, press.button, Qt::NoModifier, press.at);
        }
        // Three pixels right and down of the mouse.
        QTest::mousePress(&w_->window, Qt::RightButton, Qt::NoModifier, QPoint(20, 300));
        // The press is at (20, 300) within the window, so the menu's corner belongs at (23, 303),
        // converted to screen coordinates because a menu is a window of its own.
        QCOMPARE(menu->pos(), w_->window.mapToGlobal(QPoint(23, 303)));
        menu->hide();
        // The picture opens a page on a left press, so the right press made on it above must bring
        // the menu and nothing else.
        QVERIFY(w_->opener.requests.empty());
    }

    void theClickableLabelsOpenTheirPages() {
        QVERIFY(w_->showActive());
        {
            // The override lasts to the end of its block, so each press sees only its own time.
            // The two times lie on either side of the change: 17:59 still leads to the first
            // service chat, and 18:00 already to the second.
            const testing::ClockOverride clock(w_->clock, DateTime{2024, 5, 6, 17, 59, 0});
            QTest::mousePress(w_->window.control(Control::servicePicture), Qt::LeftButton);
        }
        {
            const testing::ClockOverride clock(w_->clock, DateTime{2024, 5, 6, 18, 0, 0});
            QTest::mousePress(w_->window.control(Control::servicePicture), Qt::LeftButton);
        }
        QTest::mousePress(w_->window.control(Control::counterLabel), Qt::LeftButton);
        QTest::mousePress(w_->window.control(Control::tipsLabel), Qt::LeftButton);
        const std::vector<std::string> expected = {
            "address " + utf8OfText(w_->addresses.serviceChat1),
            "address " + utf8OfText(w_->addresses.serviceChat2),
            "address " + utf8OfText(w_->addresses.shopFavourite),
            "open " + utf8OfText(helpFilePath()),
        };
        QCOMPARE(w_->opener.requests, expected);
        QVERIFY(!w_->window.contextMenu()->isVisible());
    }

    void theTrayDoubleClickTogglesTheWindow() {
        w_->window.show();
        // The slot is called directly, so the toggle can be tested on platforms that have no tray.
        w_->window.onTrayActivated(QSystemTrayIcon::DoubleClick);
        QVERIFY(!w_->window.isVisible());
        // A single click must leave the hidden window hidden; only the double click brings it
        // back.
        w_->window.onTrayActivated(QSystemTrayIcon::Trigger);
        QVERIFY(!w_->window.isVisible());
        w_->window.onTrayActivated(QSystemTrayIcon::DoubleClick);
        QVERIFY(w_->window.isVisible());

        // The offscreen platform has no tray; where there is one the icon carries its tip.
        const bool installed =
            w_->window.installTrayIcon(QIcon(QStringLiteral(":/lansong/lansong.png")));
        QCOMPARE(installed, QSystemTrayIcon::isSystemTrayAvailable());
        if (installed) QCOMPARE(w_->window.trayIcon()->toolTip(), u8("岚松采集器"));
    }

    void aSecondStartBringsTheWindowBack() {
        // A window that is minimized and then hidden keeps its minimized state. Bringing it
        // forward must undo both, or it would come back only as an entry in the task bar.
        w_->window.showMinimized();
        w_->window.hide();
        w_->window.bringForward();
        QVERIFY(w_->window.isVisible());
        QVERIFY(!w_->window.isMinimized());
    }

    void changesFromAnotherThreadReachTheWidgets() {
        w_->showActive();
        std::thread worker([this] {
            for (int i = 1; i <= 500; ++i) {
                w_->model.appendText(Control::downloadLogBox,
                                     "http://a.cn/" + std::to_string(i) + ".jpg\r\n");
                // The remainder keeps the value within the bar's range of 0 to 100. The last one
                // is 500 % 101 = 96, since 4 * 101 = 404.
                w_->model.setNumber(Control::progressBar, i % 101);
                w_->model.setText(Control::statusLabel, GBK_TEXT("正在下载") + std::to_string(i));
            }
            w_->model.setEnabled(Control::startButton, false);
            w_->model.setText(Control::startButton, GBK_TEXT("正在下载中……"));
        });
        // Joining blocks the window's thread, so no event is handled while the worker writes. The
        // model's calls must therefore not wait for the window, or both threads would stand still.
        // The changes show up once the QTRY checks below let the event loop run.
        worker.join();
        auto* log = w_->find<QPlainTextEdit>(Control::downloadLogBox);
        QTRY_COMPARE(w_->find<QLabel>(Control::statusLabel)->text(), u8("正在下载500"));
        QCOMPARE(w_->find<QProgressBar>(Control::progressBar)->value(), 500 % 101);
        QTRY_COMPARE(log->blockCount(), 501);  // the last line break opens an empty line
        QVERIFY(log->toPlainText().startsWith(
            QStringLiteral("http://a.cn/1.jpg\nhttp://a.cn/2.jpg\n")));
        QVERIFY(log->toPlainText().endsWith(QStringLiteral("http://a.cn/500.jpg\n")));
        QVERIFY(!w_->find<QPushButton>(Control::startButton)->isEnabled());
        QCOMPARE(w_->find<QPushButton>(Control::startButton)->text(), u8("正在下载中……"));

        // A log that is replaced, not appended to, is shown anew.
        w_->model.setText(Control::downloadLogBox, "x\r\n");
        QTRY_COMPARE(log->toPlainText(), QStringLiteral("x\n"));
    }

    // Scrolled up, the log stays on the lines the user reads while a job adds more; back at its
    // bottom, it follows again. It keeps its last lines only.
    void theLogFollowsNewLinesOnlyFromItsBottom() {
        w_->showActive();
        auto* log = w_->find<QPlainTextEdit>(Control::downloadLogBox);
        QScrollBar* bar = log->verticalScrollBar();
        int written = 0;
        const auto addLines = [this, &written](int count) {
            // Each batch runs in a thread of its own and is joined before the call returns, so the
            // counter is never used by two threads at once. It runs on from batch to batch, which
            // gives every line a different number.
            std::thread job([this, &written, count] {
                for (int i = 0; i < count; ++i) {
                    w_->model.appendText(Control::downloadLogBox,
                                         "http://a.cn/" + std::to_string(++written) + ".jpg\r\n");
                }
            });
            job.join();
        };
        // The text of the line at the top left corner of the visible area. Comparing it as well as
        // the scroll bar's value shows that the same words stay in view.
        const auto topLine = [log] { return log->cursorForPosition(QPoint(0, 0)).block().text(); };

        addLines(200);
        QTRY_COMPARE(log->blockCount(), 201);
        // The lines must overflow the box, or the bar would have no range and every later check of
        // its position would pass without testing anything.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        // Scrolls away from the bottom, as a user reading older lines would; the 300 lines added
        // next must not move the view.
        bar->setValue(20);
        const QString shown = topLine();
        addLines(300);
        QTRY_COMPARE(log->blockCount(), 501);
        QCOMPARE(bar->value(), 20);
        QCOMPARE(topLine(), shown);

        bar->setValue(bar->maximum());
        addLines(100);
        QTRY_COMPARE(log->blockCount(), 601);
        QCOMPARE(bar->value(), bar->maximum());

        // Past the cap the oldest lines go, in the box and in the model alike.
        addLines(static_cast<int>(kLogLineCap));
        // With 600 lines written and kLogLineCap more added, exactly the first 600 must go. The
        // kept lines run from 601 to 600 + kLogLineCap, and the final line break adds one empty
        // block to the count.
        const int last = 600 + static_cast<int>(kLogLineCap);
        QTRY_VERIFY(log->toPlainText().endsWith(QStringLiteral("http://a.cn/%1.jpg\n").arg(last)));
        QCOMPARE(log->blockCount(), static_cast<int>(kLogLineCap) + 1);
        QCOMPARE(log->document()->firstBlock().text(), QStringLiteral("http://a.cn/601.jpg"));
        QCOMPARE(bar->value(), bar->maximum());
        // Searching backwards from position 0 can match only at the very start, so this tests how
        // the model's text begins without scanning the whole log.
        QVERIFY(w_->model.text(Control::downloadLogBox).rfind("http://a.cn/601.jpg\r\n", 0) == 0);
    }

private:
    // Declared before the window, so that it is also destroyed after it when the test object
    // itself goes.
    std::unique_ptr<TempFolder> data_;
    std::unique_ptr<WindowFixture> w_;
};

}  // namespace lansong::testing

// Builds the application object and runs every private slot of the class. The class is declared in
// a .cpp file, so its generated meta-object code has to be included after it.
QTEST_MAIN(lansong::testing::MainWindowTest)
#include "main_window_test.moc"
