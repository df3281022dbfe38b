// A log box's last lines and what is new since the view took it (see log_text.h).
#include "model/log_text.h"

#include <algorithm>

namespace lansong {

// Text may arrive in pieces: with "x" in the tail, "ab\ncd" ends the line "xab\n" and leaves "cd"
// as the tail.
void LogText::append(const Text& text) {
    std::size_t from = 0;
    for (std::size_t end = text.find('\n'); end != Text::npos; end = text.find('\n', from)) {
        tail_.append(text, from, end + 1 - from);
        lines_.push_back(std::move(tail_));
        tail_ = Text();
        from = end + 1;
    }
    tail_.append(text, from, Text::npos);
    keepLastLines();

    // The next update will be built from the kept lines, so gathering the piece again would only
    // use memory.
    if (pendingWhole_) return;
    pending_ += text;
    pendingLines_ += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // With a cap of 3, the fourth pending line break switches to a whole update; the swap also
    // gives up the old buffer.
    if (pendingLines_ > lineCap_) {
        pendingWhole_ = true;
        Text().swap(pending_);
        pendingLines_ = 0;
    }
}

void LogText::replace(const Text& text) {
    lines_.clear();
    tail_.clear();
    pendingWhole_ = false;
    append(text);
    pendingWhole_ = true;
    Text().swap(pending_);
    pendingLines_ = 0;
}

Text LogText::text() const {
    Text text;
    std::size_t size = tail_.size();
    for (const Text& line : lines_) size += line.size();
    text.reserve(size);
    for (const Text& line : lines_) text += line;
    return text + tail_;
}

LogUpdate LogText::takeUpdate() {
    LogUpdate update;
    if (pendingWhole_) {
        update.whole = true;
        update.text = text();
    } else {
        update.text = std::move(pending_);
    }
    pending_ = Text();
    pendingLines_ = 0;
    pendingWhole_ = false;
    return update;
}

void LogText::keepLastLines() {
    while (lines_.size() > lineCap_) lines_.pop_front();
}

}  // namespace lansong
