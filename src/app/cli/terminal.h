// The terminal under lansong-cli's progress bar: its width, and word of its resizing.
#pragma once

#include <functional>
#include <thread>

namespace lansong::cli {

// The width of the terminal on `fd` in columns; 0 when `fd` is no terminal.
int terminalColumns(int fd);

// While it lives, each SIGWINCH the process gets runs onResize on a thread of the watch's own
// (a signal handler may draw nothing itself). One watch at a time.
class ResizeWatch {
public:
    explicit ResizeWatch(std::function<void()> onResize);
    ~ResizeWatch();
    ResizeWatch(const ResizeWatch&) = delete;
    ResizeWatch& operator=(const ResizeWatch&) = delete;

private:
    std::function<void()> onResize_;
    std::thread thread_;
};

}  // namespace lansong::cli
