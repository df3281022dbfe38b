#include "jobs/look_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace lansong {
namespace {

// Fetches that take a random while, so that they end out of order, and record what happened.
class FakeNetwork {
public:
    LookAhead make(int parallel, int perHost) {
        return LookAhead(
            parallel, perHost, [this](const Download& d, const Text&) { return fetch(d); },
            [this](const Prefetched& p) {
                const std::lock_guard<std::mutex> lock(mutex);
                discarded.push_back(p.part.temporary);
            },
            [](const Text& address) { return address.substr(0, address.find('/')); });
    }

    Prefetched fetch(const Download& download) {
        const int now = ++inFlight;
        int seen = mostInFlight.load();
        while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {
        }
        holdFirstOnes();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            const std::string host = download.address.substr(0, download.address.find('/'));
            const int hostNow = ++inFlightPerHost[host];
            mostPerHost = std::max(mostPerHost, hostNow);
            fetched.push_back(download.address);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay()));
        {
            const std::lock_guard<std::mutex> lock(mutex);
            --inFlightPerHost[download.address.substr(0, download.address.find('/'))];
        }
        --inFlight;
        Prefetched result;
        result.ready = download.address.find("bad") == Text::npos;
        result.part.temporary = "tmp:" + download.address;
        return result;
    }

    // The first `gate` fetches wait until that many are under way (at most a few seconds), so
    // that a test sees the most that may run at once, however slowly the threads start.
    void holdFirstOnes() {
        std::unique_lock<std::mutex> lock(gateMutex);
        if (gated >= gate) return;
        ++gated;
        gateOpen.notify_all();
        gateOpen.wait_for(lock, std::chrono::seconds(5), [this] { return gated >= gate; });
    }

    int delay() {
        const std::lock_guard<std::mutex> lock(mutex);
        return std::uniform_int_distribution<int>(0, 15)(random);
    }

    int gate = 0;
    int gated = 0;
    std::mutex gateMutex;
    std::condition_variable gateOpen;
    std::mutex mutex;
    std::mt19937 random{7};
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
    std::map<std::string, int> inFlightPerHost;
    int mostPerHost = 0;
    std::vector<Text> fetched;
    std::vector<Text> discarded;
};

std::vector<Download> downloads(const std::string& host, int count) {
    std::vector<Download> out;
    for (int i = 0; i < count; ++i) {
        out.push_back({host + "/p" + std::to_string(i) + ".jpg", "f\\" + std::to_string(i)});
    }
    return out;
}

// Until `address` has been asked for (a slow machine may take a while): a result not started
// yet is not waited for but left to the taker.
void waitUntilFetched(FakeNetwork& network, const Text& address) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        {
            const std::lock_guard<std::mutex> lock(network.mutex);
            if (std::find(network.fetched.begin(), network.fetched.end(), address) !=
                network.fetched.end()) {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(LookAhead, ResultsComeInTheTakersOrderWithinTheLimits) {
    FakeNetwork network;
    network.gate = 6;
    std::vector<Download> all = downloads("a", 30);
    const std::vector<Download> other = downloads("b", 30);
    all.insert(all.end(), other.begin(), other.end());
    {
        LookAhead ahead = network.make(6, 4);
        ahead.expect(all);
        for (const Download& d : all) {
            // Each is fetched ahead, sooner or later; once under way it is waited for.
            waitUntilFetched(network, d.address);
            const std::optional<Prefetched> got = ahead.take(d);
            ASSERT_TRUE(got.has_value()) << d.address;
            EXPECT_EQ(got->part.temporary, "tmp:" + d.address);
        }
    }
    EXPECT_EQ(network.fetched.size(), all.size()) << "each download is fetched once";
    EXPECT_EQ(network.mostInFlight.load(), 6);
    EXPECT_EQ(network.mostPerHost, 4);
    EXPECT_TRUE(network.discarded.empty());
}

TEST(LookAhead, WhatIsPassedOverOrLeftIsDiscardedAndUnknownDownloadsAreNotHere) {
    FakeNetwork network;
    const std::vector<Download> all = downloads("a", 8);
    {
        LookAhead ahead = network.make(4, 4);
        EXPECT_FALSE(ahead.take(all[0]).has_value()) << "nothing was expected yet";
        ahead.expect(all);
        // Until the first four have been asked for (a slow machine may take a while).
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            {
                const std::lock_guard<std::mutex> lock(network.mutex);
                if (network.fetched.size() >= 4) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(ahead.take(all[3]).has_value());
        EXPECT_FALSE(ahead.take(all[1]).has_value()) << "passed over, so no longer here";
    }
    // Everything fetched was either taken (all[3]) or discarded, by the skip or at the end.
    std::set<Text> accounted(network.discarded.begin(), network.discarded.end());
    accounted.insert("tmp:" + all[3].address);
    for (const Text& address : network.fetched) EXPECT_EQ(accounted.count("tmp:" + address), 1u);
}

AheadFetch page(int line, const Text& address, std::vector<Text> following = {}) {
    AheadFetch fetch;
    fetch.line = line;
    fetch.download = {address, "job\\ahead"};
    if (!following.empty()) {
        fetch.then = [following](const Prefetched&) {
            std::vector<AheadFetch> next;
            for (const Text& f : following)
                next.push_back({0, {f, "job\\ahead"}, Text(), Text(), {}});
            return next;
        };
    }
    return fetch;
}

TEST(LookAhead, BodiesOfLinesWaitForTheirLineAndBringWhatTheyName) {
    FakeNetwork network;
    {
        LookAhead ahead = network.make(4, 4);
        ahead.expectAhead({page(1, "a/1.htm", {"a/1.js", "a/1.css"}), page(2, "a/2.htm"),
                           page(3, "a/3.htm", {"a/3.js"})});
        // Handed over again, a line's bodies are not added twice.
        ahead.expectAhead({page(2, "a/2.htm"), page(3, "a/3.htm")});
        // Taking the line's downloads passes no body over.
        const std::vector<Download> pictures = downloads("b", 2);
        ahead.expect(pictures);
        waitUntilFetched(network, pictures[1].address);
        EXPECT_TRUE(ahead.take(pictures[1]).has_value());

        EXPECT_FALSE(ahead.takeAhead(1, "a/2.htm").has_value()) << "another line's body";
        waitUntilFetched(network, "a/1.htm");
        const std::optional<Prefetched> first = ahead.takeAhead(1, "a/1.htm");
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->part.temporary, "tmp:a/1.htm");
        waitUntilFetched(network, "a/1.css");
        EXPECT_TRUE(ahead.takeAhead(1, "a/1.css").has_value()) << "named by the page";
        // Line 3 passes line 2 (and line 1's description) over: they are dropped.
        waitUntilFetched(network, "a/3.htm");
        EXPECT_TRUE(ahead.takeAhead(3, "a/3.htm").has_value());
        EXPECT_FALSE(ahead.takeAhead(2, "a/2.htm").has_value());
        EXPECT_FALSE(ahead.takeAhead(1, "a/1.js").has_value());
        ahead.forget();
        EXPECT_FALSE(ahead.takeAhead(3, "a/3.js").has_value()) << "the job ended";
    }
    const std::set<Text> unique(network.fetched.begin(), network.fetched.end());
    EXPECT_EQ(unique.size(), network.fetched.size()) << "each body is fetched at most once";
    // Everything fetched was either taken or discarded.
    std::set<Text> accounted(network.discarded.begin(), network.discarded.end());
    for (const char* taken : {"b/p1.jpg", "a/1.htm", "a/1.css", "a/3.htm"}) {
        accounted.insert("tmp:" + Text(taken));
    }
    for (const Text& address : network.fetched) {
        EXPECT_EQ(accounted.count("tmp:" + address), 1u) << address;
    }
}

// The same steps that see two fetched ahead at two at once see none at one at a time.
TEST(LookAhead, OneAtATimeFetchesNothingAheadWhereTwoAtOnceWould) {
    for (const int parallel : {2, 1}) {
        SCOPED_TRACE(parallel);
        FakeNetwork network;
        const std::vector<Download> all = downloads("a", 5);
        LookAhead ahead = network.make(parallel, parallel);
        ahead.expect(all);
        if (parallel > 1) {
            waitUntilFetched(network, all[1].address);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const std::optional<Prefetched> first = ahead.take(all[0]);
        {
            const std::lock_guard<std::mutex> lock(network.mutex);
            EXPECT_EQ(network.fetched.size() >= 2, parallel > 1);
            EXPECT_EQ(network.fetched.empty(), parallel == 1);
        }
        EXPECT_EQ(first.has_value(), parallel > 1);
    }
}

}  // namespace
}  // namespace lansong
