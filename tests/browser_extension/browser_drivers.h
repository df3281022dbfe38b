// Two small drivers of real browsers for the tests: Chromium over its DevTools protocol on a
// pipe (--remote-debugging-pipe: NUL-ended JSON on descriptors 3 and 4), Firefox over
// Marionette (JSON framed as "length:", on a loopback port). Each starts its browser as a child
// of the test, with the environment given, and ends it when it goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lansong::testing {

using Json = nlohmann::json;

// A program of the test's own, started with `environment` ("NAME=value"), its output in `log`.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const std::vector<std::string>& command,
                 const std::vector<std::string>& environment, const std::string& log,
                 const std::vector<std::pair<int, int>>& extraDescriptors = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // SIGTERM, then SIGKILL after a while; waits for it.
    void stop();

private:
    pid_t pid_ = -1;
};

class ChromiumDriver {
public:
    ChromiumDriver(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& log);
    ~ChromiumDriver();

    bool started() const { return process_ && process_->started() && toBrowser_ >= 0; }
    // A command's result; its error when the browser answers one; null when it says nothing in
    // time.
    Json call(const std::string& method, const Json& params = Json::object(),
              const std::string& session = {});
    // A session attached to the target (tab, page or worker), for Runtime.evaluate.
    std::string attach(const std::string& targetId);
    // The value of `expression` in the session's page; promises are awaited.
    Json evaluate(const std::string& session, const std::string& expression);

private:
    std::unique_ptr<ChildProcess> process_;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    int lastId_ = 0;
    std::string pending_;
};

class MarionetteDriver {
public:
    // Firefox with its Marionette port in the profile's prefs.
    MarionetteDriver(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment, const std::string& log, int port);
    ~MarionetteDriver();

    bool connected() const { return socket_ >= 0; }
    Json call(const std::string& command, const Json& params = Json::object());

private:
    ChildProcess process_;
    int socket_ = -1;
    int lastId_ = 0;
};

// Waits until `condition` holds, `limit` at most; whether it held.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace lansong::testing
