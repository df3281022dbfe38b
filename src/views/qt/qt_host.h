// Message boxes of the engine: the given title, the message, one OK button, no icon.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "model/host.h"

namespace lansong::qt {

class QtHost : public Host {
public:
    using GuiThreadRunner = std::function<void(std::function<void()>)>;

    explicit QtHost(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    // How a call from another thread reaches the GUI thread: the window's bridge.
    void setGuiThreadRunner(GuiThreadRunner runner) { toGuiThread_ = std::move(runner); }

    // Modal on the GUI thread. Called from another thread, the box is handed to the GUI thread
    // and the caller goes on at once: a worker must never wait for the GUI thread.
    void showMessage(const Text& message, const Text& title) override;
    // 在浏览器中打开, 继续 and 停止; on the GUI thread only.
    WallAnswer askAtWall(const Text& message, const Text& title) override;

private:
    QPointer<QWidget> parent_;
    GuiThreadRunner toGuiThread_;
};

// A modal question with 是 and 否 over `parent`, on the GUI thread; true for 是.
bool askYesNo(QWidget* parent, const Text& question);

}  // namespace lansong::qt
