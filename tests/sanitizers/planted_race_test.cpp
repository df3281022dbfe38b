// A race between a fixture handler (run on the HTTP library's threads) and the test's own thread,
// planted on purpose. Built in the ThreadSanitizer build only, with the suites' suppressions: it
// passes when ThreadSanitizer reports the race, which shows the suppressions hide nothing of
// ours that a handler stands next to.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/fixture_server.h"

namespace {

int touchedByBothThreads = 0;  // no lock, no atomic: the planted race

void plantedRaceHandler(const httplib::Request&, httplib::Response& response) {
    touchedByBothThreads = 1;
    // The test's thread reads while this handler still runs, with nothing ordering the two.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    response.set_content("done", "text/plain");
}

}  // namespace

int main() {
    lansong::testing::FixtureServer server;
    server.handle("/race", plantedRaceHandler);
    std::thread asking([&server] {
        httplib::Client client("127.0.0.1", server.port());
        static_cast<void>(client.Get("/race"));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int seen = touchedByBothThreads;
    asking.join();
    std::printf("the handler's value, read without a lock: %d\n", seen);
    return 0;
}
