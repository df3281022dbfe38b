#include "jobs/look_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
            parallel, perHost, [this](const Download& d) { return fetch(d); },
            [this](const Prefetched& p) {
                const std::lock_guard<std::mutex> lock(mutex);
                discarded.push_back(p.temporaryPath);
            },
            [](const Text& address) { return address.substr(0, address.find('/')); });
    }

    Prefetched fetch(const Download& download) {
        const int now = ++inFlight;
        int seen = mostInFlight.load();
        while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {
        }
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
        result.temporaryPath = "tmp:" + download.address;
        return result;
    }

    int delay() {
        const std::lock_guard<std::mutex> lock(mutex);
        return std::uniform_int_distribution<int>(0, 15)(random);
    }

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

TEST(LookAhead, ResultsComeInTheTakersOrderWithinTheLimits) {
    FakeNetwork network;
    std::vector<Download> all = downloads("a", 30);
    const std::vector<Download> other = downloads("b", 30);
    all.insert(all.end(), other.begin(), other.end());
    {
        LookAhead ahead = network.make(6, 4);
        ahead.expect(all);
        for (const Download& d : all) {
            const std::optional<Prefetched> got = ahead.take(d);
            // One not started yet comes back empty: the taker fetches it itself.
            if (got) {
                EXPECT_EQ(got->temporaryPath, "tmp:" + d.address);
            }
        }
    }
    const std::set<Text> unique(network.fetched.begin(), network.fetched.end());
    EXPECT_EQ(unique.size(), network.fetched.size()) << "each download is fetched at most once";
    EXPECT_LE(network.mostInFlight.load(), 6);
    EXPECT_LE(network.mostPerHost, 4);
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

TEST(LookAhead, OneAtATimeFetchesNothingAhead) {
    FakeNetwork network;
    const std::vector<Download> all = downloads("a", 5);
    LookAhead ahead = network.make(1, 1);
    ahead.expect(all);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const Download& d : all) EXPECT_FALSE(ahead.take(d).has_value());
    EXPECT_TRUE(network.fetched.empty());
}

}  // namespace
}  // namespace lansong
