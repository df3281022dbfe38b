// A label that answers mouse presses (see click_label.h).
#include "views/qt/click_label.h"

#include <QMouseEvent>

namespace lansong::qt {

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit pressed(event->button(), event->globalPosition().toPoint());
}

}  // namespace lansong::qt
