#include "foundation/background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace lansong {
namespace {

// Set when a thread's thread-local clean-up has run, the last thing before the thread ends.
std::atomic<int> threadsCleanedUp{0};

struct SlowThreadCleanUp {
    ~SlowThreadCleanUp() {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ++threadsCleanedUp;
    }
    void touch() {}
};

TEST(BackgroundThreadsTest, TheOwnerGoesOnlyOnceEveryThreadHasEnded) {
    threadsCleanedUp = 0;
    {
        BackgroundThreads threads;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(threads.start([] {
                thread_local SlowThreadCleanUp cleanUp;
                cleanUp.touch();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }));
        }
    }
    EXPECT_EQ(threadsCleanedUp.load(), 3) << "a thread was still ending after its owner had gone";
}

TEST(BackgroundThreadsTest, AnIdleThreadTakesTheNextRoutine) {
    BackgroundThreads threads;
    std::set<std::thread::id> ids;
    std::mutex idsMutex;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(threads.start([&] {
            const std::lock_guard<std::mutex> lock(idsMutex);
            ids.insert(std::this_thread::get_id());
        }));
        threads.waitUntilIdle();
    }
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(threads.running(), 0);
}

TEST(BackgroundThreadsTest, ARefusedStartRunsNothing) {
    BackgroundThreads threads;
    threads.simulateRefusal(true);
    bool ran = false;
    EXPECT_FALSE(threads.start([&] { ran = true; }));
    threads.waitUntilIdle();
    EXPECT_FALSE(ran);
    EXPECT_EQ(threads.running(), 0);
}

}  // namespace
}  // namespace lansong
