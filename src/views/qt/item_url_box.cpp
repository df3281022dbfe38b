/*
 * Adds signals to the plain text editor for focus changes, double clicks, dropped files and one
 * key combination. The enter, move and drop handlers share the localFilesOf test, so a drag
 * accepted on entry is judged alike when it is dropped.
 */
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
    if (localFilesOf(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void ItemUrlBox::dragMoveEvent(QDragMoveEvent* event) {
    if (localFilesOf(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void ItemUrlBox::dropEvent(QDropEvent* event) {
    const QStringList paths = localFilesOf(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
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
