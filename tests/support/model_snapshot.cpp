#include "support/model_snapshot.h"

#include <sstream>

#include "foundation/edge_encoding.h"

namespace lansong::testing {

ModelSnapshot snapshotOf(const MainWindowModel& model) {
    ModelSnapshot snapshot;
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const auto control = static_cast<Control>(i);
        snapshot.controls[i] = {model.text(control), model.checked(control), model.enabled(control),
                                model.number(control)};
    }
    return snapshot;
}

std::string differences(const ModelSnapshot& before, const ModelSnapshot& after) {
    std::ostringstream out;
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const char* name = controlName(static_cast<Control>(i));
        const ControlState& a = before.controls[i];
        const ControlState& b = after.controls[i];
        if (a.text != b.text) {
            out << name << ".text: \"" << utf8OfText(a.text) << "\" -> \"" << utf8OfText(b.text)
                << "\"\n";
        }
        if (a.checked != b.checked)
            out << name << ".checked: " << a.checked << " -> " << b.checked << '\n';
        if (a.enabled != b.enabled)
            out << name << ".enabled: " << a.enabled << " -> " << b.enabled << '\n';
        if (a.number != b.number)
            out << name << ".number: " << a.number << " -> " << b.number << '\n';
    }
    return out.str();
}

}  // namespace lansong::testing
