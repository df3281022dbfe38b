// The text of a log box: its last lines only, and what was added since the view last showed
// it, so that a view adds a batch of lines at a time without reading the whole log again.
#pragma once

#include <cstddef>
#include <deque>

#include "foundation/text.h"

namespace lansong {

// How many lines a log keeps; the oldest go first. The job's failures are kept apart from the
// log, so nothing that needs finding is lost with them.
inline constexpr std::size_t kLogLineCap = 5000;

// What a view does to its box to show the log as it now is.
struct LogUpdate {
    bool whole = false;  // the box's text is replaced by `text`; else `text` is added at its end
    Text text;
};

// Not thread-safe: the window model guards it.
class LogText {
public:
    explicit LogText(std::size_t lineCap = kLogLineCap) : lineCap_(lineCap) {}

    // Each ended line costs the same however long the log is.
    void append(const Text& text);
    void replace(const Text& text);
    // The lines kept, bytes as they came.
    Text text() const;
    // What the view lacks since it last took an update; the next update starts from here.
    LogUpdate takeUpdate();

    std::size_t lineCap() const { return lineCap_; }

private:
    void keepLastLines();

    std::size_t lineCap_;
    std::deque<Text> lines_;  // ended lines, each with its line break
    Text tail_;               // the last line while it has no line break yet

    // The update the view has not taken yet. Past the cap it becomes the whole text, so it
    // stays bounded when no view takes it.
    Text pending_;
    std::size_t pendingLines_ = 0;
    bool pendingWhole_ = false;
};

}  // namespace lansong
