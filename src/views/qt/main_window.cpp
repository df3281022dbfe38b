// The Qt main window (see main_window.h): its widgets built from the layout table and kept equal
// to the model both ways.
#include "views/qt/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "foundation/native_path.h"
#include "foundation/program_place.h"
#include "model/browser_extension_guide.h"
#include "model/browser_login_setting.h"
#include "model/input_box_rules.h"
#include "model/log_text.h"
#include "model/option_interlocks.h"
#include "model/settings.h"
#include "model/startup.h"
#include "model/window_layout.h"
#include "views/qt/click_label.h"
#include "views/qt/failures_dialog.h"
#include "views/qt/item_url_box.h"
#include "views/qt/model_bridge.h"
#include "views/qt/qt_text.h"
#include "views/qt/resources.h"
#include "views/qt/skin.h"

namespace lansong::qt {
namespace {

// The control's value is used directly as the index into widgets_ and logDue_, so both must have a
// slot for it.
std::size_t indexOf(Control control) {
    return static_cast<std::size_t>(control);
}

QString objectNameOf(Control control) {
    return QString::fromLatin1(controlName(control));
}

// A control without a place in the layout is of no kind, so the answer is false.
bool isKind(Control control, ControlKind kind) {
    const ControlPlace* place = placeOf(control);
    return place != nullptr && place->kind == kind;
}

bool isLink(Control control) {
    return isKind(control, ControlKind::linkLabel);
}

bool isLog(Control control) {
    return isKind(control, ControlKind::logBox);
}

QString colourName(Rgb colour) {
    return QStringLiteral("rgb(%1, %2, %3)").arg(colour.red).arg(colour.green).arg(colour.blue);
}

// The tips fill their label at the font's own line spacing only with a little less leading.
QString tipsHtml(const QString& tips) {
    // pre-wrap keeps the line breaks and runs of spaces that HTML would fold, and the escaping
    // shows characters such as < and & as they are.
    return QStringLiteral("<div style=\"white-space: pre-wrap; line-height: 92%;\">%1</div>")
        .arg(tips.toHtmlEscaped());
}

// A cancelled dialog gives an empty string, which the users of chooseFolder_ test for.
QString defaultFolderChooser(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

}  // namespace

QFont windowFont(double scale) {
    QFont font;
    QStringList families;
    for (const char* family : windowFontFamilies()) families.append(QString::fromUtf8(family));
    font.setFamilies(families);
    // Rounded down: a caption never grows past the box it was laid out to fill.
    font.setPixelSize(std::max(1, static_cast<int>(kWindowFontPixels * scale)));
    return font;
}

std::vector<MonitorArea> desktopMonitors(QMargins frame) {
    std::vector<MonitorArea> monitors;
    QList<QScreen*> screens = QGuiApplication::screens();
    // The primary screen first: a first start opens there.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (const QScreen* screen : screens) {
        const QRect work = screen->availableGeometry();
        monitors.push_back({{work.x(), work.y(), work.width(), work.height()},
                            1.0,
                            {frame.left(), frame.top(), frame.right(), frame.bottom()}});
    }
    return monitors;
}

MainWindow::MainWindow(MainWindowModel& model, MenuActions& actions, JobHandlers handlers,
                       QWidget* parent)
    : QWidget(parent),
      model_(model),
      handlers_(std::move(handlers)),
      actions_(actions),
      chooseFolder_(defaultFolderChooser) {
    ensureResources();
    setObjectName(QStringLiteral("mainWindow"));
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(QString::fromUtf8(settings::applicationTitle));
    setWindowIcon(QIcon(QStringLiteral(":/lansong/lansong.png")));
    setFont(windowFont());
    setFixedSize(kWidth, kHeight);
    move(kWindowX, kWindowY);

    logTimer_ = new QTimer(this);
    logTimer_->setSingleShot(true);
    logTimer_->setInterval(kLogTickMs);
    connect(logTimer_, &QTimer::timeout, this, [this] { showDueLogs(); });
    buildControls();
    buildMenu();
    actions_.setPicker([this](const Text& title, const Text& prompt,
                              const std::vector<Text>& captions, std::size_t current) {
        QStringList items;
        for (const Text& caption : captions) items.append(qtText(caption));
        bool ok = false;
        const QString picked = QInputDialog::getItem(this, qtText(title), qtText(prompt), items,
                                                     static_cast<int>(current), false, &ok);
        return ok ? std::optional<std::size_t>(static_cast<std::size_t>(items.indexOf(picked)))
                  : std::nullopt;
    });
    actions_.setTextAsker([this](const Text& title, const Text& prompt, const Text& current) {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, qtText(title), qtText(prompt),
                                                    QLineEdit::Normal, qtText(current), &ok);
        return ok ? std::optional<Text>(engineText(typed)) : std::nullopt;
    });
    actions_.setJobContinuer([this] { chooseJobToContinue(); });
    actions_.setExtensionGuide([this] { showExtensionGuide(); });
    connectControls();
    applyAll();
    bridge_ = std::make_unique<ModelBridge>(
        model_, [this](Control control, Property property) { applyChange(control, property); });
    // No control holds the focus at first, so the placeholder shows until the user enters.
    setFocus(Qt::OtherFocusReason);
}

// Needs the bridge, which exists only from the end of the constructor to the start of the
// destructor.
void MainWindow::runOnGuiThread(std::function<void()> call) {
    bridge_->runOnOwnThread(std::move(call));
}

// The bridge goes first: no change may reach the widgets while they are being destroyed. The
// children's signals go too: the box losing its focus as the window closes must not reach a
// half-destroyed window (nor write the placeholder into the model).
MainWindow::~MainWindow() {
    bridge_.reset();
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

// The new widget is a child of the window, which owns it. The item box is also kept in
// itemUrlBox_, so the layout must contain a place of that kind: buildControls uses the pointer
// without a test.
QWidget* MainWindow::makeWidget(ControlKind kind) {
    switch (kind) {
        case ControlKind::itemBox:
            return itemUrlBox_ = new ItemUrlBox(this);
        case ControlKind::logBox:
            return new QPlainTextEdit(this);
        case ControlKind::checkBox:
            return new QCheckBox(this);
        case ControlKind::radioButton:
            return new QRadioButton(this);
        case ControlKind::lineBox:
            return new QLineEdit(this);
        case ControlKind::button:
            return new QPushButton(this);
        case ControlKind::label:
        case ControlKind::linkLabel:
            return new QLabel(this);
        case ControlKind::clickLabel:
        case ControlKind::picture:
            return new ClickLabel(this);
        case ControlKind::progressBar:
            return new QProgressBar(this);
    }
    // Reached only by a kind the switch does not name; without a default label, compilers can warn
    // about such a kind.
    return nullptr;
}

void MainWindow::buildControls() {
    // The static captions come first, so the boxes that overlap their empty right ends lie on top.
    for (const CaptionPlace& caption : staticCaptions()) {
        auto* label = new QLabel(QString::fromUtf8(caption.caption), this);
        label->setObjectName(QStringLiteral("caption"));
        label->setGeometry(caption.x, caption.y, caption.width, caption.height);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        captions_.push_back(label);
    }
    for (const ControlPlace& place : controlPlaces()) {
        QWidget* widget = makeWidget(place.kind);
        widget->setObjectName(objectNameOf(place.control));
        widget->setGeometry(place.x, place.y, place.width, place.height);
        widgets_[indexOf(place.control)] = widget;
    }

    itemUrlBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    itemUrlBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    itemUrlBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The two logs are the engine's output: shown read-only, grey, and left out of the tab order.
    for (Control log : {Control::cssUrlBox, Control::downloadLogBox}) {
        auto* box = static_cast<QPlainTextEdit*>(control(log));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The log keeps its last lines only, and nobody undoes what the job wrote.
        box->setUndoRedoEnabled(false);
        box->setMaximumBlockCount(static_cast<int>(kLogLineCap) + 1);  // + the open last line
        box->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; }")
                               .arg(colourName(skinColours().logBackground)));
    }

    auto* site = static_cast<QLabel*>(control(Control::siteLabel));
    site->setAlignment(Qt::AlignCenter);
    auto* counter = static_cast<QLabel*>(control(Control::counterLabel));
    counter->setWordWrap(true);
    counter->setAlignment(Qt::AlignCenter);
    if (actions_.counterClickable()) counter->setCursor(Qt::PointingHandCursor);

    auto* picture = static_cast<QLabel*>(control(Control::servicePicture));
    picture->setPixmap(QPixmap(QStringLiteral(":/lansong/service.png")));
    picture->setScaledContents(true);
    // Only what opens a page shows the hand.
    if (actions_.servicePictureClickable()) picture->setCursor(Qt::PointingHandCursor);

    auto* tips = static_cast<QLabel*>(control(Control::tipsLabel));
    tips->setWordWrap(true);
    tips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tips->setCursor(Qt::WhatsThisCursor);

    auto* progress = static_cast<QProgressBar*>(control(Control::progressBar));
    progress->setRange(0, 100);
    progress->setTextVisible(false);

    tips->setTextFormat(Qt::RichText);
    for (Control control :
         {Control::counterLabel, Control::siteLabel, Control::statusLabel, Control::contactLabel}) {
        static_cast<QLabel*>(widgets_[indexOf(control)])->setTextFormat(Qt::PlainText);
    }
    for (Control link :
         {Control::serviceChatLink1, Control::serviceChatLink2, Control::shopFavouriteLink}) {
        auto* label = static_cast<QLabel*>(widgets_[indexOf(link)]);
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // A link with nowhere to go is not shown.
        label->setVisible(!actions_.linkAddress(link).empty());
    }
}

void MainWindow::buildMenu() {
    contextMenu_ = new QMenu(qtText(contextMenuTitle()), this);
    contextMenu_->setObjectName(QStringLiteral("contextMenu"));
    showFailuresAction_ = contextMenu_->addAction(qtText(showFailuresCaption()));
    connect(showFailuresAction_, &QAction::triggered, this, [this] { showFailures(); });
    copyFailuresAction_ = contextMenu_->addAction(qtText(copyFailedAddressesCaption()));
    connect(copyFailuresAction_, &QAction::triggered, this, [this] { copyFailedAddresses(); });
    retryFailedAction_ = contextMenu_->addAction(qtText(retryFailedCaption()));
    connect(retryFailedAction_, &QAction::triggered, this, [this] { retryFailed(); });
    openJobFolderAction_ = contextMenu_->addAction(qtText(openJobFolderCaption()));
    connect(openJobFolderAction_, &QAction::triggered, this, [this] { openJobFolder(); });
    contextMenu_->addSeparator();
    connect(contextMenu_, &QMenu::aboutToShow, this, [this] { enableFailureActions(); });
    enableFailureActions();
    for (const MenuEntry& entry : actions_.menuEntries()) {
        if (entry.separator) {
            contextMenu_->addSeparator();
            continue;
        }
        QAction* action = contextMenu_->addAction(qtText(entry.caption));
        const MenuCommand command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { actions_.run(command); });
    }
}

void MainWindow::connectControls() {
    for (Control option :
         {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption,
          Control::sortedSaveOption, Control::packageExportOption, Control::stripLinksOption}) {
        auto* box = static_cast<QCheckBox*>(control(option));
        // The box has taken its new state; the model takes the same click, handler included.
        connect(box, &QCheckBox::clicked, this, [this, option](bool checked) {
            if (model_.checked(option) != checked) clickCheckBox(model_, option);
        });
    }
    for (Control choice : {Control::separatePackageChoice, Control::combinedPackageChoice}) {
        connect(static_cast<QRadioButton*>(control(choice)), &QRadioButton::clicked, this,
                [this, choice] { selectPackageChoice(model_, choice); });
    }

    connect(itemUrlBox_, &QPlainTextEdit::textChanged, this, [this] { writeItemBoxBack(); });
    connect(itemUrlBox_, &ItemUrlBox::focusEntered, this, [this] { onItemBoxFocusIn(model_); });
    connect(itemUrlBox_, &ItemUrlBox::focusLeft, this, [this] { onItemBoxFocusOut(model_); });
    connect(itemUrlBox_, &ItemUrlBox::doubleClicked, this,
            [this] { onItemBoxDoubleClick(model_); });
    connect(itemUrlBox_, &ItemUrlBox::startRequested, this, [this] {
        // As a click on the start button, which a running job disables.
        if (model_.enabled(Control::startButton) && handlers_.start) handlers_.start();
    });
    connect(itemUrlBox_, &ItemUrlBox::filesDropped, this, [this](const QStringList& paths) {
        std::vector<Text> texts;
        for (const QString& path : paths) texts.push_back(textOfNativePath(path.toStdString()));
        const Text jobFolder = droppedJobFolder(texts);
        if (!jobFolder.empty() && handlers_.continueJob) {
            handlers_.continueJob(jobFolder);
            return;
        }
        takeDroppedFiles(model_, *this, dropTextOf(texts));
    });
    connect(itemUrlBox_, &ItemUrlBox::textDropped, this,
            [this](const QString& text) { takeDroppedText(model_, *this, textOfBox(text)); });

    connect(static_cast<QPushButton*>(control(Control::browseButton)), &QPushButton::clicked, this,
            [this] { chooseSaveFolder(); });
    connect(static_cast<QPushButton*>(control(Control::openFolderButton)), &QPushButton::clicked,
            this, [this] { actions_.opener().shellOpen(model_.text(Control::saveFolderBox)); });
    connect(static_cast<QPushButton*>(control(Control::startButton)), &QPushButton::clicked, this,
            [this] {
                if (handlers_.start) handlers_.start();
            });

    for (Control link :
         {Control::serviceChatLink1, Control::serviceChatLink2, Control::shopFavouriteLink}) {
        connect(static_cast<QLabel*>(control(link)), &QLabel::linkActivated, this, [this, link] {
            if (const Text address = actions_.linkAddress(link); !address.empty()) {
                actions_.opener().openAddress(address);
            }
        });
    }

    // Each clickable label: its own left-button action; the right button acts as on the window.
    const auto onPress = [this](Control label, std::function<void(QPoint)> left) {
        connect(static_cast<ClickLabel*>(control(label)), &ClickLabel::pressed, this,
                [this, left = std::move(left)](Qt::MouseButton button, QPoint at) {
                    if (button == Qt::LeftButton) left(at);
                    if (button == Qt::RightButton) popUpMenu(at);
                });
    };
    onPress(Control::servicePicture, [this](QPoint) { actions_.openServiceChat(); });
    onPress(Control::counterLabel, [this](QPoint) { actions_.openShopFavourites(); });
    onPress(Control::tipsLabel, [this](QPoint) { actions_.showHelp(); });
    onPress(Control::contactLabel, [this](QPoint at) { popUpMenu(at); });
}

// Each edge is scaled, so controls that touch in the table touch at every scale.
void MainWindow::setLayoutScale(double scale) {
    if (scale == layoutScale_) return;
    layoutScale_ = scale;
    const auto place = [scale](QWidget* widget, int x, int y, int width, int height) {
        const int left = scaledLength(x, scale);
        const int top = scaledLength(y, scale);
        widget->setGeometry(left, top, scaledLength(x + width, scale) - left,
                            scaledLength(y + height, scale) - top);
    };
    const std::vector<CaptionPlace>& captions = staticCaptions();
    for (std::size_t i = 0; i < captions.size() && i < captions_.size(); ++i) {
        place(captions_[i], captions[i].x, captions[i].y, captions[i].width, captions[i].height);
    }
    for (const ControlPlace& at : controlPlaces()) {
        place(widgets_[indexOf(at.control)], at.x, at.y, at.width, at.height);
    }
    setFont(windowFont(scale));
    // The sheet's own sizes (the start button's and the site's fonts, borders, padding) too.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        app != nullptr && !app->styleSheet().isEmpty()) {
        applySkin(*app, scale);
    }
    setFixedSize(scaledLength(kWidth, scale), scaledLength(kHeight, scale));
    applyFonts(scale);
}

// Every control takes the window's font at the scale (the style sheet's own sizes win where it
// names them). Glyphs do not shrink exactly with their pixel size: a caption, option or button
// whose text would be cut at the smaller font takes a pixel less.
void MainWindow::applyFonts(double scale) {
    std::vector<QWidget*> fitted = captions_;
    // The style sheet's polish sets a widget's font when it first runs: it runs first here.
    for (QWidget* caption : captions_) caption->ensurePolished();
    for (const ControlPlace& at : controlPlaces()) {
        QWidget* widget = widgets_[indexOf(at.control)];
        widget->ensurePolished();
        // The sheet gives these two their own larger, bold font.
        if (at.control == Control::startButton || at.control == Control::siteLabel) continue;
        widget->setFont(windowFont(scale));
        if (at.kind == ControlKind::checkBox || at.kind == ControlKind::radioButton ||
            at.kind == ControlKind::button) {
            fitted.push_back(widget);
        }
    }
    // A button's padding and border, as the sheet gives them.
    const int buttonEdges = 2 * (static_cast<int>(6 * scale) + 1);
    const auto needed = [buttonEdges](const QWidget* widget) {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            return label->fontMetrics().horizontalAdvance(label->text());
        }
        if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            return button->fontMetrics().horizontalAdvance(button->text()) + buttonEdges;
        }
        return widget->sizeHint().width();
    };
    for (QWidget* widget : fitted) {
        QFont font = windowFont(scale);
        widget->setFont(font);
        while (scale != 1.0 && needed(widget) > widget->width() && font.pixelSize() > 1) {
            font.setPixelSize(font.pixelSize() - 1);
            widget->setFont(font);
        }
    }
}

WindowPlacement MainWindow::fitTo(const std::vector<MonitorArea>& monitors,
                                  std::optional<ScreenPoint> remembered) {
    const WindowPlacement placement = placeWindow(monitors, remembered);
    setLayoutScale(placement.scale);
    move(placement.outer.x, placement.outer.y);
    return placement;
}

WindowPlacement MainWindow::fitToScreens(std::optional<ScreenPoint> remembered) {
    fittedFrom_ = remembered;
    const QWindow* handle = windowHandle();
    return fitTo(desktopMonitors(handle != nullptr ? handle->frameMargins() : QMargins()),
                 remembered);
}

// The desktop's frame is known only once the window is shown; with it the window may no longer
// fit where it was put.
void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The style sheet's polish at the first show takes the children's fonts back to its own.
    applyFonts(layoutScale_);
    if (refitted_ || !fittedFrom_) return;
    refitted_ = true;
    QTimer::singleShot(0, this, [this] {
        const QWindow* handle = windowHandle();
        if (handle != nullptr && !handle->frameMargins().isNull()) fitToScreens(*fittedFrom_);
    });
}

QWidget* MainWindow::control(Control control) const {
    return widgets_[indexOf(control)];
}

// The first fill takes the same path as a single later change, so the two can't show a value
// differently.
void MainWindow::applyAll() {
    forEveryProperty(
        [this](Control control, Property property) { applyChange(control, property); });
}

void MainWindow::applyChange(Control control, Property property) {
    if (control == Control::mainWindow && property == Property::text) {
        setWindowTitle(qtText(model_.text(Control::mainWindow)));
    }
    followJob(control, property);
    QWidget* widget = widgets_[indexOf(control)];
    if (widget == nullptr) return;
    applying_ = true;
    switch (property) {
        case Property::text:
            applyText(control);
            break;
        case Property::checked:
            if (auto* button = qobject_cast<QAbstractButton*>(widget);
                button != nullptr && button->isCheckable()) {
                const bool checked = model_.checked(control);
                // A radio button can't be unchecked while it is exclusive.
                const bool exclusive = button->autoExclusive();
                if (!checked) button->setAutoExclusive(false);
                button->setChecked(checked);
                button->setAutoExclusive(exclusive);
            }
            break;
        case Property::enabled:
            widget->setEnabled(model_.enabled(control));
            // A job begins or ends: what there is to do with its failures changes.
            if (control == Control::startButton) enableFailureActions();
            break;
        case Property::number:
            if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
                bar->setValue(model_.number(control));
            }
            break;
    }
    applying_ = false;
}

void MainWindow::applyText(Control control) {
    // A log takes only its new lines, never its whole text.
    if (isLog(control)) {
        applyLogText(control);
        return;
    }
    QWidget* widget = widgets_[indexOf(control)];
    const Text text = model_.text(control);
    if (control == Control::itemUrlBox) {
        // Typed text goes to the model and can come back here as a change. Setting equal text
        // again would move the cursor and clear the undo history while the user types.
        if (textOfBox(itemUrlBox_->toPlainText()) == text) return;
        itemUrlBox_->setPlainText(boxText(text));
        // setPlainText leaves the cursor at the start; at the end, the user can go on typing after
        // the text.
        itemUrlBox_->moveCursor(QTextCursor::End);
    } else if (isLink(control)) {
        // The two-argument arg() fills both places in one pass, so a %2 within the address, as in
        // %2F, is not mistaken for the caption's place. Escaping keeps quotes and ampersands from
        // breaking the markup.
        static_cast<QLabel*>(widget)->setText(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(qtText(actions_.linkAddress(control)).toHtmlEscaped(),
                     qtText(text).toHtmlEscaped()));
    } else if (control == Control::tipsLabel) {
        static_cast<QLabel*>(widget)->setText(tipsHtml(boxText(text)));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(qtText(text));
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(qtText(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget);
               label != nullptr && control != Control::servicePicture) {
        // The service picture is excluded by the condition, since setText would remove its pixmap.
        label->setText(boxText(text));
    }
}

void MainWindow::applyLogText(Control control) {
    if (!logTick_.changed(control)) return;
    showLogUpdate(control);
    logTimer_->start();
}

void MainWindow::showDueLogs() {
    const std::vector<Control> due = logTick_.tick();
    for (Control log : due) showLogUpdate(log);
    if (!due.empty()) logTimer_->start();
}

// The new lines go in at the end in one insert. The box follows them while the user is at its
// bottom; scrolled up, it stays on the lines the user looks at, the oldest ones dropped aside.
void MainWindow::showLogUpdate(Control control) {
    auto* box = static_cast<QPlainTextEdit*>(widgets_[indexOf(control)]);
    const LogUpdate update = model_.takeLogUpdate(control);
    // An empty update that replaces the whole text still goes on, because it clears the box.
    if (!update.whole && update.text.empty()) return;
    const QString text = boxText(update.text);
    QScrollBar* bar = box->verticalScrollBar();
    // Read before the insert, which changes the bar's maximum.
    const bool following = bar->value() >= bar->maximum();
    int position = bar->value();
    if (update.whole) {
        box->setPlainText(text);
    } else {
        // The blocks the cap drops from the top: the view moves up by their lines.
        const int added = static_cast<int>(text.count(QLatin1Char('\n')));
        // With a maximum of 101 blocks, 100 present and 3 line breaks coming, 100 + 3 - 101 = 2
        // blocks will go. With 40 present the result is negative and the loop does not run.
        const int dropped = box->blockCount() + added - box->maximumBlockCount();
        // Measured before the insert, because the dropped blocks no longer exist after it.
        QTextBlock block = box->document()->firstBlock();
        for (int i = 0; i < dropped && block.isValid(); ++i, block = block.next()) {
            // The scroll bar counts screen lines, and a wrapped block has several; a block that
            // reports none counts as one.
            position -= std::max(1, block.lineCount());
        }
        // A separate cursor leaves the box's own cursor out of the insert.
        QTextCursor cursor(box->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
    bar->setValue(following ? bar->maximum() : std::max(0, position));
}

// The menu, the dialog and retryFailed share this test, so they agree on when a retry is possible.
bool MainWindow::canRetryFailed() const {
    return model_.failuresCanRunAgain() && handlers_.continueJob != nullptr;
}

void MainWindow::enableFailureActions() {
    const bool any = !model_.failures().items.empty();
    showFailuresAction_->setEnabled(any);
    copyFailuresAction_->setEnabled(any);
    retryFailedAction_->setEnabled(canRetryFailed());
    openJobFolderAction_->setEnabled(!model_.failures().jobFolder.empty());
}

void MainWindow::openJobFolder() {
    const Text folder = model_.failures().jobFolder;
    if (!folder.empty()) actions_.opener().shellOpen(folder);
}

// A job's end is told once, when the start button comes back, by the notice of the end the
// model keeps; a job that could not begin has none.
void MainWindow::followJob(Control control, Property property) {
    if (jobWatch_.onChange(model_, control, property) != JobProgressWatch::Event::ended) return;
    const std::optional<MainWindowModel::JobEnd> end = model_.jobEnd();
    if (!end || end->serial == noticesTold_) return;
    noticesTold_ = end->serial;
    showNotice(jobEndNotice(end->summary));
}

void MainWindow::noticeClicked() {
    if (!noticeFolder_.empty()) actions_.opener().shellOpen(noticeFolder_);
}

void MainWindow::showNotice(const JobEndNotice& notice) {
    noticeFolder_ = notice.folder;
    if (showNotice_) {
        showNotice_(notice);
        return;
    }
    // The taskbar entry asks for attention while the window is in the background.
    QApplication::alert(this);
    if (tray_ != nullptr && tray_->isVisible()) {
        tray_->showMessage(qtText(notice.title), qtText(notice.message),
                           QSystemTrayIcon::Information);
    }
}

void MainWindow::showFailures() {
    if (failuresDialog_ == nullptr) {
        failuresDialog_ = new FailuresDialog(
            FailureActions{[this] { copyFailedAddresses(); }, [this] { retryFailed(); },
                           [this](const Text& address) { actions_.opener().openAddress(address); },
                           [this] { actions_.run(MenuCommand::chooseBrowserLogin); }},
            this);
    }
    failuresDialog_->showFailures(model_.failures(), canRetryFailed());
    failuresDialog_->show();
    failuresDialog_->raise();
    failuresDialog_->activateWindow();
}

// The path goes on the clipboard and the box stays open beside the browser, its text selectable.
void MainWindow::showExtensionGuide() {
    const ExtensionGuide guide = browserExtensionGuide(shippedFilesFolder(), browsersFound());
    QGuiApplication::clipboard()->setText(qtText(guide.pathToPaste));
    if (extensionGuide_ == nullptr) {
        extensionGuide_ =
            new QMessageBox(QMessageBox::Information, qtText(GBK_TEXT("安装浏览器扩展")), QString(),
                            QMessageBox::Ok, this);
        extensionGuide_->setObjectName(QStringLiteral("extensionGuide"));
        extensionGuide_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Wide enough for a folder's path on a line of its own.
        extensionGuide_->setStyleSheet(
            QStringLiteral("QLabel#qt_msgbox_label { min-width: 620px; }"));
        extensionGuide_->setWindowModality(Qt::NonModal);
    }
    extensionGuide_->setText(boxText(guide.message));
    extensionGuide_->show();
    extensionGuide_->raise();
}

void MainWindow::copyFailedAddresses() {
    const Text addresses = failedAddresses(model_.failures().items);
    // With nothing to copy, the clipboard keeps what it had.
    if (addresses.empty()) return;
    QGuiApplication::clipboard()->setText(boxText(addresses));
}

// Tests again, as a button's enabled state can be older than the model's. False means that nothing
// was started; otherwise the failed job's folder goes to the same handler that continues any job.
bool MainWindow::retryFailed() {
    if (!canRetryFailed()) return false;
    handlers_.continueJob(model_.failures().jobFolder);
    return true;
}

// Uses the same textOfBox conversion as the comparison in applyText, so text that comes back from
// the model unchanged is recognised there and the round ends.
void MainWindow::writeItemBoxBack() {
    if (applying_) return;
    model_.setText(Control::itemUrlBox, textOfBox(itemUrlBox_->toPlainText()));
}

void MainWindow::chooseSaveFolder() {
    // Qt gets a native path and its answer is turned back into the model's text, so native paths
    // stay within this function.
    const QString start = QString::fromStdString(nativePath(model_.text(Control::saveFolderBox)));
    const QString chosen = chooseFolder_(this, qtText(folderChooserTitle()), start);
    // A cancelled chooser gives nothing and changes nothing.
    if (chosen.isEmpty()) return;
    takeChosenSaveFolder(model_, textOfNativePath(chosen.toStdString()));
}

// Starts in the save folder too, but hands the choice to the job handler and does not set the save
// folder itself.
void MainWindow::chooseJobToContinue() {
    const QString start = QString::fromStdString(nativePath(model_.text(Control::saveFolderBox)));
    const QString chosen = chooseFolder_(this, qtText(continueChooserTitle()), start);
    if (chosen.isEmpty() || !handlers_.continueJob) return;
    handlers_.continueJob(textOfNativePath(chosen.toStdString()));
}

bool MainWindow::itemBoxHasFocus() const {
    return itemUrlBox_->hasFocus();
}

void MainWindow::focusItemBox() {
    // The reason must not be PopupFocusReason, for which the box sends no focusEntered.
    itemUrlBox_->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::installTrayIcon(const QIcon& icon) {
    if (tray_ != nullptr) return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    tray_ = new QSystemTrayIcon(icon, this);
    tray_->setObjectName(QStringLiteral("trayIcon"));
    tray_->setToolTip(qtText(trayTip()));
    tray_->setContextMenu(contextMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { onTrayActivated(reason); });
    connect(tray_, &QSystemTrayIcon::messageClicked, this, [this] { noticeClicked(); });
    tray_->show();
    return true;
}

void MainWindow::onTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            // Hiding is not closing: closed is not emitted, and another double click brings the
            // window back.
            setVisible(!isVisible());
            break;
        case QSystemTrayIcon::Context:
            // The tray shows the menu; the window comes to the front first.
            if (isVisible()) {
                raise();
                activateWindow();
            }
            break;
        default:
            break;
    }
}

void MainWindow::bringForward() {
    // The minimised state is cleared first, since show() alone would leave a minimised window
    // minimised; show() then covers a window hidden from the tray.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::popUpMenu(QPoint globalPosition) {
    // popup() returns at once, unlike exec(), so the mouse handler that called it can finish.
    contextMenu_->popup(globalPosition + QPoint(kMenuOffset, kMenuOffset));
}

// Also gets right presses that a child widget ignored, because Qt passes those on to the parent.
void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        popUpMenu(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Hidden here so that the icon goes with the window, not later when the window object is
    // destroyed.
    if (tray_ != nullptr) tray_->hide();
    emit closed();
}

}  // namespace lansong::qt
