// The model's changes carried to the GUI thread, a frame at a time (see model_bridge.h).
#include "views/qt/model_bridge.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <mutex>

namespace lansong::qt {

// What the model's listener holds: the bridge, until the bridge goes. A worker may be inside the
// listener while the GUI thread destroys the bridge; the mutex keeps the two apart.
struct ModelBridge::Relay {
    std::mutex mutex;
    ModelBridge* bridge = nullptr;
};

ModelBridge::ModelBridge(MainWindowModel& model, ChangeHandler onChange, QObject* parent)
    : QObject(parent),
      model_(model),
      onChange_(std::move(onChange)),
      relay_(std::make_shared<Relay>()) {
    relay_->bridge = this;
    frame_ = new QTimer(this);
    frame_->setSingleShot(true);
    connect(frame_, &QTimer::timeout, this, [this] { deliverFrame(); });
    listener_ = model_.subscribe([relay = relay_](Control control, Property property) {
        std::unique_lock<std::mutex> lock(relay->mutex);
        ModelBridge* bridge = relay->bridge;
        if (bridge == nullptr) return;
        if (QThread::currentThread() == bridge->thread()) {
            // The GUI thread destroys the bridge, so it can't go while this call runs.
            lock.unlock();
            bridge->deliver(control, property);
            return;
        }
        bridge->post(control, property);
    });
}

ModelBridge::~ModelBridge() {
    {
        const std::lock_guard<std::mutex> lock(relay_->mutex);
        relay_->bridge = nullptr;
    }
    model_.unsubscribe(listener_);
}

void ModelBridge::runOnOwnThread(std::function<void()> call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

// Under the relay's lock: the bridge is alive. Queued calls to a destroyed object are dropped.
void ModelBridge::post(Control control, Property property) {
    const std::size_t slot =
        static_cast<std::size_t>(control) * kPropertyCount + static_cast<std::size_t>(property);
    pending_[slot] = true;
    if (frameScheduled_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this, [this] { scheduleFrame(); }, Qt::QueuedConnection);
}

void ModelBridge::scheduleFrame() {
    const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : kFrameMs;
    frame_->start(static_cast<int>(std::max<qint64>(0, kFrameMs - since)));
}

// A mark made after the flag is cleared schedules the next frame, so none is left behind.
void ModelBridge::deliverFrame() {
    frameScheduled_ = false;
    sinceFrame_.restart();
    for (std::size_t slot = 0; slot < pending_.size(); ++slot) {
        if (!pending_[slot].exchange(false)) continue;
        deliver(static_cast<Control>(slot / kPropertyCount),
                static_cast<Property>(slot % kPropertyCount));
    }
}

void ModelBridge::deliver(Control control, Property property) {
    if (onChange_) onChange_(control, property);
}

}  // namespace lansong::qt
