// The input box's events, handed to the model's rules (see item_url_box.h).
#include "views/qt/item_url_box.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

namespace lansong::qt {

ItemUrlBox::ItemUrlBox(QWidget* parent) : QPlainTextEdit(parent) {
    setAcceptDrops(true);
}

QStringList localFilesOf(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        // One URL that is not a local file refuses the whole drag: two files and a web link give
        // an empty list, not two paths.
        if (!url.isLocalFile()) return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

QString droppedTextOf(const QMimeData* data) {
    if (data == nullptr || !localFilesOf(data).isEmpty()) return {};
    // Links as the browser sends them, encoded; Qt's text of them would decode them.
    QStringList links;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) links.append(url.toString(QUrl::FullyEncoded));
    }
    if (!links.isEmpty()) return links.join(QLatin1Char('\n'));
    return data->hasText() && !data->text().trimmed().isEmpty() ? data->text() : QString();
}

namespace {

bool takes(const QMimeData* data) {
    return !localFilesOf(data).isEmpty() || !droppedTextOf(data).isEmpty();
}

}  // namespace

// A popup menu borrows the focus and gives it back; the box does not count that as leaving.
void ItemUrlBox::focusInEvent(QFocusEvent* event) {
    // The base class goes first, so a listener that changes the text finds the editor's own focus
    // handling done.
    QPlainTextEdit::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason) emit focusEntered();
}

void ItemUrlBox::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) emit focusLeft();
}

// The base class is not called, so a double click does not select a word.
void ItemUrlBox::mouseDoubleClickEvent(QMouseEvent*) {
    emit doubleClicked();
}

void ItemUrlBox::dragEnterEvent(QDragEnterEvent* event) {
    if (!takes(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void ItemUrlBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!takes(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void ItemUrlBox::dropEvent(QDropEvent* event) {
    const QStringList paths = localFilesOf(event->mimeData());
    const QString text = droppedTextOf(event->mimeData());
    if (paths.isEmpty() && text.isEmpty()) {
        event->ignore();
        return;
    }
    // A browser offers to move a selection; the text is copied, the page keeps it.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!paths.isEmpty()) {
        emit filesDropped(paths);
    } else {
        emit textDropped(text);
    }
}

// Ctrl+Return is not a line break: it starts the job, as in a chat program's input box.
void ItemUrlBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only the Ctrl bit is tested, so Ctrl+Shift+Return starts the job too.
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        emit startRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace lansong::qt
