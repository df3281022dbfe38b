// Every property of every control of a MainWindowModel at one moment, so a test can prove that
// an action changed nothing (or exactly what it should) and name the differences when not.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "model/control.h"
#include "model/main_window_model.h"

namespace lansong::testing {

struct ControlState {
    Text text;
    bool checked = false;
    bool enabled = false;
    int number = 0;

    bool operator==(const ControlState&) const = default;
};

struct ModelSnapshot {
    std::array<ControlState, kControlCount> controls;

    const ControlState& operator[](Control control) const {
        return controls[static_cast<std::size_t>(control)];
    }
    bool operator==(const ModelSnapshot&) const = default;
};

ModelSnapshot snapshotOf(const MainWindowModel& model);

// One line per property that differs ("startButton.enabled: 1 -> 0"); texts in UTF-8.
// Empty when the snapshots are equal.
std::string differences(const ModelSnapshot& before, const ModelSnapshot& after);

// The option section in one line: the checked boxes, the selected package choice, and whether
// the choices can be clicked ("main detail other sorted package links | combined").
std::string optionSummary(const MainWindowModel& model);

// Texts in UTF-8, for readable comparisons.
std::vector<std::string> utf8Of(const std::vector<Text>& texts);

}  // namespace lansong::testing
