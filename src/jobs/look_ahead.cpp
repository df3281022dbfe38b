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

std::optional<Prefetched> LookAhead::take(const Download& download) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto found = std::find_if(entries_.begin(), entries_.end(), [&download](const Entry& e) {
        return !e.dropped && e.download == download;
    });
    if (found == entries_.end()) return std::nullopt;
    for (auto it = entries_.begin(); it != found;) {
        const auto next = std::next(it);
        if (!it->dropped) drop(it);
        it = next;
    }
    if (found->state == Entry::State::waiting) {
        entries_.erase(found);  // not started: the worker's own fetch is as quick
        changed_.notify_all();
        return std::nullopt;
    }
    changed_.wait(lock, [&found] { return found->state == Entry::State::done; });
    Prefetched result = std::move(found->result);
    entries_.erase(found);
    changed_.notify_all();
    return result;
}

void LookAhead::forget() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            const auto next = std::next(it);
            if (!it->dropped) drop(it);
            it = next;
        }
    }
    changed_.notify_all();
}

void LookAhead::drop(std::list<Entry>::iterator entry) {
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
    entries_.erase(entry);
}

LookAhead::Entry* LookAhead::nextToStart() {
    if (running_ >= parallel_) return nullptr;
    std::size_t waiting = 0;
    for (const Entry& entry : entries_) {
        if (entry.state == Entry::State::done) ++waiting;
    }
    if (waiting + static_cast<std::size_t>(running_) >= mostWaiting_) return nullptr;
    for (Entry& entry : entries_) {
        if (entry.state != Entry::State::waiting) continue;
        if (runningPerHost_[entry.host] < perHost_) return &entry;
    }
    return nullptr;
}

void LookAhead::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Entry* entry = nullptr;
        changed_.wait(lock, [this, &entry] {
            if (stopping_) return true;
            entry = nextToStart();
            return entry != nullptr;
        });
        if (stopping_) return;
        entry->state = Entry::State::running;
        ++running_;
        ++runningPerHost_[entry->host];
        const Download download = entry->download;
        lock.unlock();
        Prefetched result = fetch_(download);
        lock.lock();
        --running_;
        --runningPerHost_[entry->host];
        entry->state = Entry::State::done;
        entry->result = std::move(result);
        if (entry->dropped) {
            if (entry->result.ready) discard_(entry->result);
            entries_.remove_if([entry](const Entry& e) { return &e == entry; });
        }
        changed_.notify_all();
    }
}

}  // namespace lansong
