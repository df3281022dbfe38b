/*
 * Raises real window-size signals in the test process to see that a watch's callback runs during
 * the watch's life and not after, and asks for the width of something that is no terminal.
 */
#include "app/cli/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lansong::cli {
namespace {

// Polls, as the callback is not assumed to have run when raise returns; gives up after ten
// seconds.
bool waitFor(const std::atomic<int>& count, int atLeast) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (count < atLeast) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(TerminalTest, AResizeRunsTheWatchersCallbackUntilItEnds) {
    std::atomic<int> resized{0};
    {
        ResizeWatch watch([&resized] { ++resized; });
        ASSERT_EQ(::raise(SIGWINCH), 0);
        EXPECT_TRUE(waitFor(resized, 1));
        ASSERT_EQ(::raise(SIGWINCH), 0);
        EXPECT_TRUE(waitFor(resized, 2));
    }
    const int seen = resized;
    ASSERT_EQ(::raise(SIGWINCH), 0);  // ignored again, as by default
    {
        // Waiting for this second watch also gives the signal raised between the two time to reach
        // the first callback, were it still connected.
        std::atomic<int> next{0};
        ResizeWatch watch([&next] { ++next; });
        ASSERT_EQ(::raise(SIGWINCH), 0);
        EXPECT_TRUE(waitFor(next, 1));
    }
    EXPECT_EQ(resized, seen);
}

TEST(TerminalTest, NoTerminalHasNoWidth) {
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(terminalColumns(fd), 0);
    ::close(fd);
}

}  // namespace
}  // namespace lansong::cli
