#include "model/log_tick.h"

#include <gtest/gtest.h>

#include <vector>

namespace lansong {
namespace {

using Controls = std::vector<Control>;

TEST(LogTick, AChangeFindingTheTickIdleIsShownAtOnceAndTheNextOnesWaitForIt) {
    LogTick tick;
    EXPECT_TRUE(tick.changed(Control::downloadLogBox));
    EXPECT_TRUE(tick.ticking());
    EXPECT_FALSE(tick.changed(Control::downloadLogBox));
    EXPECT_FALSE(tick.changed(Control::cssUrlBox));
    EXPECT_FALSE(tick.changed(Control::downloadLogBox));
    // Each log that waited once, however often it changed, in the controls' order.
    EXPECT_EQ(tick.tick(), (Controls{Control::cssUrlBox, Control::downloadLogBox}));
    EXPECT_TRUE(tick.ticking()) << "what was shown at the tick starts the next";
    EXPECT_FALSE(tick.changed(Control::cssUrlBox));
    EXPECT_EQ(tick.tick(), (Controls{Control::cssUrlBox}));
}

TEST(LogTick, ATickWithNothingWaitingEndsItAndTheNextChangeIsShownAtOnce) {
    LogTick tick;
    EXPECT_TRUE(tick.changed(Control::downloadLogBox));
    EXPECT_EQ(tick.tick(), Controls{});
    EXPECT_FALSE(tick.ticking());
    EXPECT_EQ(tick.tick(), Controls{}) << "a late timer finds nothing";
    EXPECT_TRUE(tick.changed(Control::downloadLogBox));
}

// A view whose timer would not start must not leave its logs waiting for a tick that never comes.
TEST(LogTick, ATimerThatDidNotStartLeavesTheTickIdle) {
    LogTick tick;
    ASSERT_TRUE(tick.changed(Control::downloadLogBox));
    tick.idle();
    EXPECT_TRUE(tick.changed(Control::downloadLogBox));
    EXPECT_FALSE(tick.changed(Control::cssUrlBox));
    ASSERT_EQ(tick.tick(), (Controls{Control::cssUrlBox}));
    tick.idle();
    EXPECT_TRUE(tick.changed(Control::cssUrlBox));
}

}  // namespace
}  // namespace lansong
