// The texts the window shows when it opens, and the few of them the logic writes back later.
#pragma once

#include <utility>
#include <vector>

#include "foundation/text.h"
#include "model/control.h"

namespace lansong {

// itemUrlBox's placeholder; it holds no ".", so a job is refused while it shows.
const Text& placeholderText();
// startButton's caption while no job runs.
const Text& startCaption();
// counterLabel's text while no job runs.
const Text& idleCounterText();
const Text& welcomeStatusText();
const Text& tipsText();

std::vector<std::pair<Control, Text>> initialTexts();

}  // namespace lansong
