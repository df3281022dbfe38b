// The window on screens smaller than its layout: placed inside the work area, drawn at the scale
// that fits, with every control, caption, font and the picture scaled and nothing cut off. On the
// offscreen platform with a fake laptop screen (screens/laptop-1280x800-150.json).
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "model/window_layout.h"
#include "model/window_placement.h"
#include "views/qt/skin.h"
#include "window_fixture.h"

namespace lansong::testing {
namespace {

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class WindowFitTest : public QObject {
    Q_OBJECT

private:
    // Every caption and control inside the window at its scaled place, and the text of each
    // caption, label and option within its box.
    void verifyDrawnAt(qt::MainWindow& window, double scale) {
        const QRect inside = window.rect();
        for (const ControlPlace& place : controlPlaces()) {
            QWidget* widget = window.control(place.control);
            const QRect at = widget->geometry();
            QVERIFY2(inside.contains(at), controlName(place.control));
            QCOMPARE(at.x(), scaledLength(place.x, scale));
            QCOMPARE(at.right() + 1, scaledLength(place.x + place.width, scale));
            QCOMPARE(at.bottom() + 1, scaledLength(place.y + place.height, scale));
            // Every text at the scale's font, or smaller where it would be cut (the sheet's
            // larger start button and site name aside).
            if (place.control != Control::startButton && place.control != Control::siteLabel) {
                QVERIFY2(QFontInfo(widget->font()).pixelSize() <= kWindowFontPixels * scale,
                         controlName(place.control));
            }
            if (auto* pushButton = qobject_cast<QPushButton*>(widget)) {
                QVERIFY2(
                    pushButton->fontMetrics().horizontalAdvance(pushButton->text()) < at.width(),
                    controlName(place.control));
            }
            if (auto* button = qobject_cast<QAbstractButton*>(widget);
                button != nullptr && (qobject_cast<QCheckBox*>(widget) != nullptr ||
                                      qobject_cast<QRadioButton*>(widget) != nullptr)) {
                QVERIFY2(button->sizeHint().width() <= at.width(),
                         qPrintable(QStringLiteral("%1 at %2: %3 > %4")
                                        .arg(QString::fromLatin1(controlName(place.control)))
                                        .arg(scale)
                                        .arg(button->sizeHint().width())
                                        .arg(at.width())));
            }
        }
        for (QLabel* caption : window.findChildren<QLabel*>(QStringLiteral("caption"))) {
            QVERIFY(inside.contains(caption->geometry()));
            QVERIFY2(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->width(),
                     qPrintable(caption->text()));
        }
        QVERIFY(window.font().pixelSize() <= kWindowFontPixels * scale);
        QVERIFY(window.font().pixelSize() >= kWindowFontPixels * scale - 1);
        // The picture fills its scaled place.
        auto* picture = static_cast<QLabel*>(window.control(Control::servicePicture));
        QVERIFY(picture->hasScaledContents());
    }

private slots:
    void init() {
        QVERIFY(qt::applySkin(*qApp));
        w_ = std::make_unique<WindowFixture>();
    }

    void cleanup() {
        w_.reset();
        qApp->setStyleSheet(QString());
    }

    // The screens of the issue as Qt sees them, in logical pixels: the screen over its scale
    // factor, less the taskbar, with a desktop's title bar.
    void fitsEachWorkAreaAtTheLargestScaleThatFits() {
        const struct {
            const char* screen;
            ScreenRect work;
            FrameMargins frame;
        } cases[] = {
            {"1366x768 at 125%, taskbar 48", {0, 0, 1093, 576}, {1, 30, 1, 1}},
            {"1280x800 at 150%, taskbar 48", {0, 0, 853, 501}, {1, 30, 1, 1}},
            {"1920x1080 at 150%, taskbar 72", {0, 0, 1280, 672}, {1, 30, 1, 1}},
            {"1920x1080 at 100%, taskbar at the top", {0, 40, 1920, 1040}, {1, 30, 1, 1}},
        };
        for (const auto& c : cases) {
            const MonitorArea monitor{c.work, 1.0, c.frame};
            const WindowPlacement placed = w_->window.fitTo({monitor}, std::nullopt);
            QCOMPARE(w_->window.layoutScale(), placed.scale);
            QCOMPARE(w_->window.pos(), QPoint(placed.outer.x, placed.outer.y));
            const QRect outer(w_->window.pos(),
                              w_->window.size().grownBy(QMargins(c.frame.left, c.frame.top,
                                                                 c.frame.right, c.frame.bottom)));
            QVERIFY2(QRect(c.work.x, c.work.y, c.work.width, c.work.height).contains(outer),
                     c.screen);
            QCOMPARE(w_->window.size(), QSize(scaledLength(kWindowWidth, placed.scale),
                                              scaledLength(kWindowHeight, placed.scale)));
            verifyDrawnAt(w_->window, placed.scale);
        }
        // Back on a large screen it is drawn as laid out.
        w_->window.fitTo({{{0, 0, 2560, 1400}, 1.0, {}}}, std::nullopt);
        QCOMPARE(w_->window.layoutScale(), 1.0);
        QCOMPARE(w_->window.size(), QSize(kWindowWidth, kWindowHeight));
        verifyDrawnAt(w_->window, 1.0);
    }

    // The platform's own screen: 1280x800 at a device pixel ratio of 1.5, which Qt takes as
    // 853x533.
    void fitsThePlatformsScreenAndStaysThereOnceShown() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->devicePixelRatio(), 1.5);
        const QRect work = screen->availableGeometry();
        QCOMPARE(work.size(), QSize(853, 533));
        w_->window.fitToScreens(std::nullopt);
        w_->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w_->window));
        QTest::qWait(50);
        QVERIFY(w_->window.layoutScale() < 1.0);
        QVERIFY2(work.contains(w_->window.frameGeometry()),
                 qPrintable(rectText(w_->window.frameGeometry())));
        verifyDrawnAt(w_->window, w_->window.layoutScale());
        // Remembered off the screen (a monitor that is gone): brought back inside.
        w_->window.fitToScreens(ScreenPoint{3000, -200});
        QVERIFY(work.contains(w_->window.frameGeometry()));
    }

private:
    std::unique_ptr<WindowFixture> w_;
};

}  // namespace lansong::testing

QTEST_MAIN(lansong::testing::WindowFitTest)
#include "window_fit_test.moc"
