// The one place where the window model's changes cross to the GUI thread. Listeners of the model
// run on whichever thread made the change: a change made on the GUI thread is applied at once, a
// job's is marked and applied with the next frame, at most one frame each kFrameMs. Marks
// coalesce per control and property, and the GUI thread always reads the model's current value,
// so a busy job can't flood the event queue, nor make the window repaint for every line.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "model/control.h"
#include "model/main_window_model.h"

class QTimer;

namespace lansong::qt {

class ModelBridge : public QObject {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(Control, Property)>;

    // `onChange` is called on this object's thread only.
    ModelBridge(MainWindowModel& model, ChangeHandler onChange, QObject* parent = nullptr);
    ~ModelBridge() override;
    ModelBridge(const ModelBridge&) = delete;
    ModelBridge& operator=(const ModelBridge&) = delete;

    // Runs `call` on this object's thread: at once when called there, else as a queued call.
    // Every other thread's way to the GUI thread goes through here.
    void runOnOwnThread(std::function<void()> call);

private:
    struct Relay;
    static constexpr std::size_t kPropertyCount = 4;
    static constexpr qint64 kFrameMs = 20;

    void post(Control control, Property property);
    void deliver(Control control, Property property);
    // On the GUI thread: the next frame, as soon as the last one is kFrameMs old.
    void scheduleFrame();
    void deliverFrame();

    MainWindowModel& model_;
    ChangeHandler onChange_;
    std::array<std::atomic<bool>, kControlCount * kPropertyCount> pending_{};
    std::atomic<bool> frameScheduled_{false};
    QTimer* frame_ = nullptr;
    QElapsedTimer sinceFrame_;
    std::shared_ptr<Relay> relay_;
    int listener_ = 0;
};

}  // namespace lansong::qt
