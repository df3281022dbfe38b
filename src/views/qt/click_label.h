// A label that answers mouse presses (servicePicture, counterLabel, tipsLabel, contactLabel).
#pragma once

#include <QLabel>
#include <QPoint>

namespace lansong::qt {

class ClickLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickLabel(QWidget* parent = nullptr) : QLabel(parent) {}

signals:
    void pressed(Qt::MouseButton button, QPoint globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace lansong::qt
