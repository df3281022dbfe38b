// How the views let the user choose: one of a few captions, or a line of text.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/text.h"

namespace lansong {

// Asks the user to pick one of `captions` (the one at `current` marked as chosen); the index
// picked, or nullopt when the user cancels. A view's dialog or menu.
using PickOne = std::function<std::optional<std::size_t>(
    const Text& title, const Text& prompt, const std::vector<Text>& captions, std::size_t current)>;

// Asks the user for a line of text, `current` given to edit; nullopt when the user cancels.
using AskText =
    std::function<std::optional<Text>(const Text& title, const Text& prompt, const Text& current)>;

// Tells the user something in a message box.
using TellUser = std::function<void(const Text& message)>;

}  // namespace lansong
