// The desktop window as the tests drive it: the real model, jobs and window, with a host that
// records message boxes and an opener that records what would be opened.
#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "foundation/http_client.h"
#include "model/host.h"
#include "model/main_window_model.h"
#include "model/menu_actions.h"
#include "model/recording_opener.h"
#include "model/window_job.h"
#include "support/clock_override.h"
#include "support/quick_http.h"
#include "support/test_maker_addresses.h"
#include "views/qt/main_window.h"
#include "views/qt/qt_text.h"

namespace lansong::testing {

class MessageRecorder : public Host {
public:
    void showMessage(const Text& message, const Text& title) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        shown_.push_back(utf8OfText(title) + " " + utf8OfText(message));
    }
    std::vector<std::string> shown() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return shown_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> shown_;
};

// The maker's addresses are all set, as in a release build, unless the test gives others.
struct WindowFixture {
    explicit WindowFixture(Bytes helpPage = bytesOfText("<html>help</html>"),
                           MakerAddresses pages = testMakerAddresses())
        : addresses(std::move(pages)),
          actions(
              opener, clock, std::move(helpPage),
              [this] {
                  ++closes;
                  window.close();
              },
              addresses) {}
    ~WindowFixture() { jobs.waitUntilEnded(); }

    template <typename W>
    W* find(Control control) {
        return window.findChild<W*>(QString::fromLatin1(controlName(control)));
    }

    // Shows the window and makes it the active one, so that focus moves as a user's would.
    bool showActive() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    MainWindowModel model;
    MessageRecorder host;
    HttpClient http{quickHttpOptions()};
    TestClock clock;
    WindowJobs jobs{model, host, http, clock, kDefaultParallel};
    RecordingOpener opener;
    int closes = 0;
    // Jobs started from the window, by the button or the keyboard.
    int starts = 0;
    MakerAddresses addresses;
    MenuActions actions;
    qt::MainWindow window{
        model, actions,
        qt::JobHandlers{[this] {
                            ++starts;
                            jobs.start();
                        },
                        [this](const Text& folder) { jobs.continueJob(folder); }}};
};

inline QString u8(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace lansong::testing
