// Message boxes of the engine: the given title, the message, one OK button, no icon.
#pragma once

#include <QPointer>
#include <QWidget>

#include "shell/host.h"

namespace lansong::qt {

class QtHost : public Host {
public:
    explicit QtHost(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    // Modal on the GUI thread. Called from another thread, the box is posted to the GUI thread
    // and the caller goes on at once: a worker must never wait for the GUI thread.
    void showMessage(const Text& message, const Text& title) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace lansong::qt
