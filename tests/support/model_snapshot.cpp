/*
 * Turns the state of a window model into values and strings that a test can compare. A snapshot
 * copies four properties of each control into an array indexed by the control's number, and the
 * comparison walks two such arrays in step, writing a line for each property that differs. The
 * option summary reads the live model instead and condenses its checkboxes and package choices
 * into one line.
 */
#include "support/model_snapshot.h"

#include <sstream>

#include "foundation/edge_encoding.h"

namespace lansong::testing {

ModelSnapshot snapshotOf(const MainWindowModel& model) {
    ModelSnapshot snapshot;
    for (std::size_t i = 0; i < kControlCount; ++i) {
        // Relies on the Control values running from 0 to kControlCount - 1 without gaps;
        // ModelSnapshot's operator[] uses the same numbering.
        const auto control = static_cast<Control>(i);
        // The order must match the fields of ControlState: text, checked, enabled, number. The
        // properties are read one by one, so a model that changes meanwhile can give a mixed
        // snapshot.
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
        // Each property has its own test, so a control that changed in two ways gives two lines.
        // Flags print as 1 or 0.
        if (a.checked != b.checked)
            out << name << ".checked: " << a.checked << " -> " << b.checked << '\n';
        if (a.enabled != b.enabled)
            out << name << ".enabled: " << a.enabled << " -> " << b.enabled << '\n';
        if (a.number != b.number)
            out << name << ".number: " << a.number << " -> " << b.number << '\n';
    }
    return out.str();
}

std::string optionSummary(const MainWindowModel& model) {
    std::string out;
    // The order of this table, not the order of clicking, fixes the order of the words.
    const std::pair<Control, const char*> boxes[] = {
        {Control::mainImagesOption, "main"},       {Control::detailImagesOption, "detail"},
        {Control::otherImagesOption, "other"},     {Control::sortedSaveOption, "sorted"},
        {Control::packageExportOption, "package"}, {Control::stripLinksOption, "links"},
    };
    for (const auto& [box, name] : boxes) {
        if (!model.checked(box)) continue;
        if (!out.empty()) out += ' ';
        out += name;
    }
    const bool separate = model.checked(Control::separatePackageChoice);
    const bool combined = model.checked(Control::combinedPackageChoice);
    // The bar is written even when no box is checked: with no choice selected either, the result
    // starts with a space, as in " | none".
    out += separate && combined ? " | both"
           : separate           ? " | separate"
           : combined           ? " | combined"
                                : " | none";
    const bool separateEnabled = model.enabled(Control::separatePackageChoice);
    const bool combinedEnabled = model.enabled(Control::combinedPackageChoice);
    // Nothing is added when both choices are enabled. With main checked, separate selected and
    // only combined enabled, the line reads "main | separate, only combined enabled".
    if (separateEnabled != combinedEnabled) {
        out += separateEnabled ? ", only separate enabled" : ", only combined enabled";
    } else if (!separateEnabled) {
        out += ", disabled";
    }
    return out;
}

std::vector<std::string> utf8Of(const std::vector<Text>& texts) {
    std::vector<std::string> out;
    for (const Text& text : texts) out.push_back(utf8OfText(text));
    return out;
}

}  // namespace lansong::testing
