#include "jobs/look_ahead.h"

#include <algorithm>
#include <utility>

namespace lansong {

LookAhead::LookAhead(int parallel, int perHost, Fetch fetch, Discard discard, HostOf hostOf)
    : parallel_(std::max(parallel, 1)),
      perHost_(std::max(perHost, 1)),
      mostWaiting_(2 * static_cast<std::size_t>(parallel_) + 2),
      fetch_(std::move(fetch)),
      discard_(std::move(discard)),
      hostOf_(std::move(hostOf)) {
    // One at a time is the worker's own fetch: no thread fetches beside it.
    if (parallel_ == 1) return;
    threads_.reserve(static_cast<std::size_t>(parallel_));
    for (int i = 0; i < parallel_; ++i) threads_.emplace_back([this] { serve(); });
}

LookAhead::~LookAhead() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    forget();
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void LookAhead::expect(const std::vector<Download>& upcoming) {
    if (threads_.empty()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const Download& download : upcoming) {
            Entry entry;
            entry.download = download;
            entry.host = hostOf_(download.address);
            entries_.push_back(std::move(entry));
        }
    }
    changed_.notify_all();
}

void LookAhead::expectAhead(const std::vector<AheadFetch>& upcoming) {
    if (threads_.empty()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        int through = aheadThrough_;
        for (const AheadFetch& fetch : upcoming) {
            if (fetch.line <= aheadThrough_) continue;
            Entry entry;
            entry.download = fetch.download;
            entry.host = hostOf_(fetch.download.address);
            entry.line = fetch.line;
            entry.then = fetch.then;
            ahead_.push_back(std::move(entry));
            through = std::max(through, fetch.line);
        }
        aheadThrough_ = through;
    }
    changed_.notify_all();
}

Prefetched LookAhead::waitFor(std::unique_lock<std::mutex>& lock, Entries& list,
                              Entries::iterator entry) {
    changed_.wait(lock, [&entry] { return entry->state == Entry::State::done; });
    Prefetched result = std::move(entry->result);
    list.erase(entry);
    changed_.notify_all();
    return result;
}

std::optional<Prefetched> LookAhead::take(const Download& download) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto found = std::find_if(entries_.begin(), entries_.end(), [&download](const Entry& e) {
        return !e.dropped && e.download == download;
    });
    if (found == entries_.end()) return std::nullopt;
    for (auto it = entries_.begin(); it != found;) {
        const auto next = std::next(it);
        if (!it->dropped) drop(entries_, it);
        it = next;
    }
    if (found->state == Entry::State::waiting) {
        entries_.erase(found);  // not started: the worker's own fetch is as quick
        changed_.notify_all();
        return std::nullopt;
    }
    return waitFor(lock, entries_, found);
}

std::optional<Prefetched> LookAhead::takeAhead(int line, const Text& address) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto it = ahead_.begin(); it != ahead_.end();) {
        const auto next = std::next(it);
        if (it->line < line && !it->dropped) drop(ahead_, it);
        it = next;
    }
    auto found = std::find_if(ahead_.begin(), ahead_.end(), [line, &address](const Entry& e) {
        return !e.dropped && e.line == line && e.download.address == address;
    });
    if (found == ahead_.end()) return std::nullopt;
    if (found->state == Entry::State::waiting) {
        ahead_.erase(found);
        changed_.notify_all();
        return std::nullopt;
    }
    return waitFor(lock, ahead_, found);
}

void LookAhead::forget() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (Entries* list : {&entries_, &ahead_}) {
            for (auto it = list->begin(); it != list->end();) {
                const auto next = std::next(it);
                if (!it->dropped) drop(*list, it);
                it = next;
            }
        }
        aheadThrough_ = 0;
    }
    changed_.notify_all();
}

void LookAhead::drop(Entries& list, Entries::iterator entry) {
    switch (entry->state) {
        case Entry::State::running:
            entry->dropped = true;  // its thread discards it when the transfer ends
            return;
        case Entry::State::done:
            if (entry->result.ready) discard_(entry->result);
            break;
        case Entry::State::waiting:
            break;
    }
    list.erase(entry);
}

LookAhead::Entry* LookAhead::nextToStart(Entries*& list) {
    if (running_ >= parallel_) return nullptr;
    // Finished results wait in files; their number is capped for the downloads and, apart,
    // for the bodies ahead, so that neither crowds the other out.
    std::size_t waiting = 0;
    for (const Entry& entry : entries_) {
        if (entry.state == Entry::State::done) ++waiting;
    }
    if (waiting + static_cast<std::size_t>(running_ - runningAhead_) < mostWaiting_) {
        for (Entry& entry : entries_) {
            if (entry.state != Entry::State::waiting) continue;
            if (runningPerHost_[entry.host] < perHost_) {
                list = &entries_;
                return &entry;
            }
        }
    }
    std::size_t waitingAhead = 0;
    for (const Entry& entry : ahead_) {
        if (entry.state == Entry::State::done) ++waitingAhead;
    }
    if (waitingAhead + static_cast<std::size_t>(runningAhead_) >= mostWaiting_) return nullptr;
    for (Entry& entry : ahead_) {
        if (entry.state != Entry::State::waiting) continue;
        if (runningPerHost_[entry.host] < perHost_) {
            list = &ahead_;
            return &entry;
        }
    }
    return nullptr;
}

void LookAhead::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Entry* entry = nullptr;
        Entries* list = nullptr;
        changed_.wait(lock, [this, &entry, &list] {
            if (stopping_) return true;
            entry = nextToStart(list);
            return entry != nullptr;
        });
        if (stopping_) return;
        const bool isAhead = list == &ahead_;
        entry->state = Entry::State::running;
        ++running_;
        if (isAhead) ++runningAhead_;
        ++runningPerHost_[entry->host];
        const Download download = entry->download;
        const auto then = entry->then;
        lock.unlock();
        Prefetched result = fetch_(download);
        // What the body names is known before the body is handed over, so that the line's
        // next fetches are under way as early as can be.
        std::vector<Download> following;
        if (then && result.ready) following = then(result);
        lock.lock();
        --running_;
        if (isAhead) --runningAhead_;
        --runningPerHost_[entry->host];
        entry->state = Entry::State::done;
        entry->result = std::move(result);
        const auto at = std::find_if(list->begin(), list->end(),
                                     [entry](const Entry& e) { return &e == entry; });
        if (entry->dropped) {
            if (entry->result.ready) discard_(entry->result);
            list->erase(at);
        } else {
            auto before = std::next(at);
            for (const Download& next : following) {
                Entry added;
                added.download = next;
                added.host = hostOf_(next.address);
                added.line = entry->line;
                list->insert(before, std::move(added));
            }
        }
        changed_.notify_all();
    }
}

}  // namespace lansong
