// `--parallel N` must really run N transfers at once: a server that holds every answer until N
// requests wait can only serve a job whose transfers overlap. A build that ran them one at a
// time would see the server give up (after a time-out) and the job fail. And one at a time
// means one: with `--parallel 1` no two requests are ever under way together.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/cli_runner.h"
#include "support/fixture_server.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::FixtureServer;
using testing::TempFolder;

// Holds each request until `size` of them wait, then lets that group go. When a group does not
// fill within the time-out it gives up for good: the waiting ones and all later ones are
// answered at once, and `gaveUp()` says so.
class RequestGate {
public:
    RequestGate(int size, std::chrono::seconds timeOut) : size_(size), timeOut_(timeOut) {}

    // True when the request went through with its group.
    bool pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (gaveUp_) return false;
        const long group = group_;
        if (++waiting_ == size_) {
            waiting_ = 0;
            ++group_;
            released_.notify_all();
            return true;
        }
        if (released_.wait_for(lock, timeOut_, [&] { return group_ != group || gaveUp_; })) {
            return !gaveUp_ || group_ != group;
        }
        gaveUp_ = true;
        released_.notify_all();
        return false;
    }

    bool gaveUp() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return gaveUp_;
    }

private:
    const int size_;
    const std::chrono::seconds timeOut_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    int waiting_ = 0;
    long group_ = 0;
    bool gaveUp_ = false;
};

// How many requests are under way at once, at most.
class InFlight {
public:
    void enter() {
        const std::lock_guard<std::mutex> lock(mutex_);
        most_ = std::max(most_, ++now_);
    }
    void leave() {
        const std::lock_guard<std::mutex> lock(mutex_);
        --now_;
    }
    int most() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return most_;
    }

private:
    mutable std::mutex mutex_;
    int now_ = 0;
    int most_ = 0;
};

std::string pictureBody(int i) {
    return "picture " + std::to_string(i);
}

class OverlapTest : public ::testing::Test {
protected:
    // `count` pictures, each answered by `answer` before its body goes out.
    template <class Answer>
    std::vector<std::string> servePictures(int count, Answer answer) {
        std::vector<std::string> arguments;
        for (int i = 1; i <= count; ++i) {
            const std::string path = "/p/" + std::to_string(i) + ".jpg";
            server.handle(path, [i, answer](const httplib::Request&, httplib::Response& response) {
                if (!answer()) {
                    response.status = 404;
                    return;
                }
                response.set_content(pictureBody(i), "image/jpeg");
            });
            arguments.push_back(server.url(path));
        }
        return arguments;
    }

    int run(const std::string& parallel, std::vector<std::string> addresses) {
        std::vector<std::string> arguments = {"-q", "--parallel", parallel, "-o", save.path()};
        arguments.insert(arguments.end(), addresses.begin(), addresses.end());
        std::istringstream in;
        std::ostringstream out;
        return cli::runCli(arguments, {in, out, errors});
    }

    int savedPictures() const {
        int count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(save.path())) {
            if (entry.is_regular_file() && !testing::isJobRecord(entry.path())) ++count;
        }
        return count;
    }

    FixtureServer server;
    TempFolder save;
    std::ostringstream errors;
};

TEST_F(OverlapTest, AJobThatNeedsNTransfersAtOnceFinishesWithParallelN) {
    constexpr int kParallel = 4;
    constexpr int kPictures = 3 * kParallel;
    RequestGate gate(kParallel, std::chrono::seconds(20));
    const auto addresses = servePictures(kPictures, [&gate] { return gate.pass(); });
    EXPECT_EQ(run(std::to_string(kParallel), addresses), 0) << errors.str();
    EXPECT_FALSE(gate.gaveUp()) << "fewer than " << kParallel << " transfers ran at once";
    EXPECT_EQ(savedPictures(), kPictures);
}

TEST_F(OverlapTest, OneAtATimeNeverHasTwoRequestsUnderWay) {
    InFlight inFlight;
    const auto addresses = servePictures(6, [&inFlight] {
        inFlight.enter();
        // Long enough for a transfer beside it to arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        inFlight.leave();
        return true;
    });
    EXPECT_EQ(run("1", addresses), 0) << errors.str();
    EXPECT_EQ(inFlight.most(), 1);
    EXPECT_EQ(savedPictures(), 6);
}

}  // namespace
}  // namespace lansong
