// The window's side of a fast job: the real window (offscreen Qt), its model and its jobs run
// the lines of LIST into SAVE_FOLDER/1, /2, ... as a click on the start button does, JOBS times.
// Each job's wall time, the window thread's CPU time in it, and the resident memory before the
// first job and after each are printed, one line each, for bench/window_vs_cli.sh.
//
//   window_job_bench LIST SAVE_FOLDER [JOBS]
#include <malloc.h>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "model/desktop_settings.h"
#include "model/main_window_model.h"
#include "model/menu_actions.h"
#include "model/settings.h"
#include "model/startup.h"
#include "model/window_job.h"
#include "views/qt/main_window.h"

namespace {

using namespace lansong;

class SilentHost : public Host {
public:
    void showMessage(const Text& message, const Text&) override {
        std::cerr << "window_job_bench: message: " << utf8OfText(message) << '\n';
    }
};

class NoOpener : public Opener {
public:
    void openAddress(const Text&) override {}
    void shellOpen(const Text&) override {}
};

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Turns the event loop for `ms` milliseconds.
void turn(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: window_job_bench LIST SAVE_FOLDER [JOBS]\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::ifstream listFile(argv[1], std::ios::binary);
    std::stringstream read;
    read << listFile.rdbuf();
    std::string list = read.str();
    // The box holds CR LF between lines, as a paste leaves it.
    std::string lines;
    for (char c : list) {
        if (c == '\n') lines += '\r';
        if (c != '\r') lines += c;
    }
    const std::string save = argv[2];
    const int jobCount = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;

    MainWindowModel model;
    SilentHost host;
    const SystemClock clock;
    WindowJobs jobs(
        model, host, [] { return desktopHttpOptions(); }, clock, settings::windowParallel);
    NoOpener opener;
    MenuActions actions(opener, clock, Bytes(), [] {});
    qt::MainWindow window(model, actions, qt::JobHandlers{[&jobs] { jobs.start(); }});
    window.show();
    turn(200);
    std::printf("before: rss %.1f MB\n", residentMegabytes());

    for (int job = 1; job <= jobCount; ++job) {
        const std::string folder = save + "/" + std::to_string(job);
        std::filesystem::create_directories(folder);
        model.setText(Control::saveFolderBox, textOfNativePath(folder));
        model.setText(Control::itemUrlBox, textOfUtf8(lines));
        const double cpuBefore = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (!jobs.start()) {
            std::cerr << "window_job_bench: the job did not start\n";
            return 1;
        }
        while (jobs.running()) turn(5);
        jobs.waitUntilEnded();
        turn(60);  // the log's last tick
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = threadCpuSeconds() - cpuBefore;
        const double resident = residentMegabytes();
        // What the allocator holds free but has not given back, apart from what is in use.
        malloc_trim(0);
        std::printf(
            "job %d: %.3f s, window thread %.3f s cpu, rss %.1f MB (%.1f MB after malloc_trim), "
            "status %s\n",
            job, seconds, cpu, resident, residentMegabytes(),
            utf8OfText(model.text(Control::statusLabel)).c_str());
        std::fflush(stdout);
    }
    return 0;
}
