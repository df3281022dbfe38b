#include "model/main_window_model.h"

#include "model/initial_texts.h"

namespace lansong {

MainWindowModel::MainWindowModel() : listeners_(std::make_shared<std::map<int, Listener>>()) {
    for (Control c :
         {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption,
          Control::sortedSaveOption, Control::packageExportOption, Control::combinedPackageChoice,
          Control::stripLinksOption}) {
        at(c).checked = true;
    }
    at(Control::saveFolderBox).enabled = false;
    at(Control::scratchBox).enabled = false;
    for (const auto& [control, text] : initialTexts()) at(control).text = text;
}

Text MainWindowModel::text(Control control) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return at(control).text;
}

void MainWindowModel::setText(Control control, const Text& text) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        at(control).text = text;
    }
    notify(control, Property::text);
}

void MainWindowModel::appendText(Control control, const Text& text) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        at(control).text += text;
    }
    notify(control, Property::text);
}

bool MainWindowModel::checked(Control control) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return at(control).checked;
}

void MainWindowModel::setChecked(Control control, bool checked) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        at(control).checked = checked;
    }
    notify(control, Property::checked);
}

bool MainWindowModel::enabled(Control control) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return at(control).enabled;
}

void MainWindowModel::setEnabled(Control control, bool enabled) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        at(control).enabled = enabled;
    }
    notify(control, Property::enabled);
}

int MainWindowModel::number(Control control) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return at(control).number;
}

void MainWindowModel::setNumber(Control control, int value) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        at(control).number = value;
    }
    notify(control, Property::number);
}

int MainWindowModel::subscribe(Listener listener) {
    const std::lock_guard<std::mutex> lock(listenersMutex_);
    auto copy = std::make_shared<std::map<int, Listener>>(*listeners_);
    const int id = nextListenerId_++;
    copy->emplace(id, std::move(listener));
    listeners_ = std::move(copy);
    return id;
}

void MainWindowModel::unsubscribe(int id) {
    const std::lock_guard<std::mutex> lock(listenersMutex_);
    auto copy = std::make_shared<std::map<int, Listener>>(*listeners_);
    copy->erase(id);
    listeners_ = std::move(copy);
}

void MainWindowModel::notify(Control control, Property property) {
    std::shared_ptr<const std::map<int, Listener>> snapshot;
    {
        const std::lock_guard<std::mutex> lock(listenersMutex_);
        snapshot = listeners_;
    }
    for (const auto& [id, listener] : *snapshot) listener(control, property);
}

}  // namespace lansong
