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
// The buttons of the box a job stopped at a wall shows, in their order.
const Text& openInBrowserCaption();
const Text& goOnCaption();
const Text& stopCaption();
// counterLabel's text while no job runs.
const Text& idleCounterText();
const Text& welcomeStatusText();
const Text& tipsText();

std::vector<std::pair<Control, Text>> initialTexts();

}  // namespace lansong
