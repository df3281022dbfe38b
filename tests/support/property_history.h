// Records, in order, the value that one property of one control of the window model takes at
// each change. The value is read when the change is announced, so two threads writing the same
// property at the same moment may both record the later value.
#pragma once

#include <memory>
#include <vector>

#include "foundation/text.h"
#include "model/control.h"
#include "model/main_window_model.h"

namespace lansong::testing {

class PropertyHistory {
public:
    PropertyHistory(MainWindowModel& model, Control control, Property property);
    ~PropertyHistory();
    PropertyHistory(const PropertyHistory&) = delete;
    PropertyHistory& operator=(const PropertyHistory&) = delete;

    std::vector<Text> texts() const;     // Property::text
    std::vector<int> numbers() const;    // Property::number
    std::vector<bool> switches() const;  // Property::checked or Property::enabled
    int changes() const;

private:
    struct Record;
    MainWindowModel& model_;
    std::shared_ptr<Record> record_;
    int listener_;
};

}  // namespace lansong::testing
