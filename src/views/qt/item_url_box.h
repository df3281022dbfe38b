// itemUrlBox: the multi-line list of input lines. It reports focus, double clicks, drops of
// files and of text or links (from a browser), and Ctrl+Return, and leaves the rules to the
// window model.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace lansong::qt {

class ItemUrlBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ItemUrlBox(QWidget* parent = nullptr);

signals:
    void focusEntered();
    void focusLeft();
    void doubleClicked();
    // Local file paths, in the order the drag listed them.
    void filesDropped(const QStringList& paths);
    // Text or links dragged in, as the drag carries them.
    void textDropped(const QString& text);
    // Ctrl+Return (or Ctrl+Enter): the job is started from the keyboard.
    void startRequested();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The local files of a drag, or nothing when it carries anything else.
QStringList localFilesOf(const class QMimeData* data);
// The text of a drag that carries no local files: its links (text/uri-list), one a line, else
// its plain text; empty when it carries neither.
QString droppedTextOf(const class QMimeData* data);

}  // namespace lansong::qt
