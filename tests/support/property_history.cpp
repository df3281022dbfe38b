/*
 * Subscribes to a window model and keeps each value that one chosen property of one control takes.
 * The callback filters the announcements, reads the new value back from the model and appends it
 * to the list for that property's type. The getters return copies under the record's mutex, so
 * they can be called while other threads still change the model. The destructor ends the
 * subscription, so the model must outlive the history.
 */
#include "support/property_history.h"

#include <mutex>

namespace lansong::testing {

// Shared with the callback, which keeps it alive even if a call is still under way when the
// history goes.
struct PropertyHistory::Record {
    mutable std::mutex mutex;
    std::vector<Text> texts;
    std::vector<int> numbers;
    std::vector<bool> switches;
};

PropertyHistory::PropertyHistory(MainWindowModel& model, Control control, Property property)
    : model_(model), record_(std::make_shared<Record>()) {
    listener_ = model_.subscribe(
        [record = record_, &model, control, property](Control changed, Property which) {
            // Runs on each announcement of the model, so unrelated ones leave before the lock is
            // taken.
            if (changed != control || which != property) return;
            const std::lock_guard<std::mutex> lock(record->mutex);
            switch (property) {
                case Property::text:
                    // The announcement carries no value, hence the read from the model.
                    record->texts.push_back(model.text(control));
                    break;
                case Property::number:
                    record->numbers.push_back(model.number(control));
                    break;
                case Property::checked:
                    record->switches.push_back(model.checked(control));
                    break;
                case Property::enabled:
                    // Shares the list with checked; they can't mix, as one history follows one
                    // property.
                    record->switches.push_back(model.enabled(control));
                    break;
            }
        });
}

PropertyHistory::~PropertyHistory() {
    model_.unsubscribe(listener_);
}

std::vector<Text> PropertyHistory::texts() const {
    const std::lock_guard<std::mutex> lock(record_->mutex);
    return record_->texts;
}

std::vector<int> PropertyHistory::numbers() const {
    const std::lock_guard<std::mutex> lock(record_->mutex);
    return record_->numbers;
}

std::vector<bool> PropertyHistory::switches() const {
    const std::lock_guard<std::mutex> lock(record_->mutex);
    return record_->switches;
}

int PropertyHistory::changes() const {
    const std::lock_guard<std::mutex> lock(record_->mutex);
    // Two of the three lists stay empty, so the sum is the length of the one in use. The value
    // present at construction is not counted.
    return static_cast<int>(record_->texts.size() + record_->numbers.size() +
                            record_->switches.size());
}

}  // namespace lansong::testing
