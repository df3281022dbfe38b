// The look-ahead's queues and transfer threads (see look_ahead.h).
#include "jobs/look_ahead.h"

#include <algorithm>
#include <utility>

namespace lansong {
namespace {

std::string downloadKey(const Download& download) {
    return download.address + '\n' + download.path;
}

std::string aheadKey(int line, const Text& address, const Text& target) {
    std::string key = std::to_string(line) + '\n' + address;
    if (!target.empty()) key += '\n' + target;
    return key;
}

// The bytes of finished fetches ahead that may wait on the disk for their lines: a few large
// pictures, not a whole list's.
constexpr std::uint64_t kMostBytesAhead = 64ull << 20;

}  // namespace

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
    forget();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    startable_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void LookAhead::expect(const std::vector<Download>& upcoming) {
    if (threads_.empty()) return;
    // Made outside the lock: the transfer threads need not wait on the parsing.
    std::vector<EntryPointer> entries;
    entries.reserve(upcoming.size());
    for (const Download& download : upcoming) {
        auto entry = std::make_shared<Entry>();
        entry->download = download;
        entry->host = hostOf_(download.address);
        entry->key = downloadKey(download);
        entries.push_back(std::move(entry));
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    for (EntryPointer& entry : entries) {
        entry->place = QueuePlace{{++added_}};
        downloads_.queue.add(std::move(entry));
    }
    wakeOneIfStartable();
}

LookAhead::EntryPointer LookAhead::entryOf(const AheadFetch& fetch) const {
    auto entry = std::make_shared<Entry>();
    entry->download = fetch.download;
    entry->host = hostOf_(fetch.download.address);
    entry->key = aheadKey(fetch.line, fetch.download.address, fetch.target);
    entry->ahead = true;
    entry->line = fetch.line;
    entry->spare = fetch.spare;
    entry->then = fetch.then;
    return entry;
}

void LookAhead::expectAhead(const std::vector<AheadFetch>& upcoming, bool again) {
    if (threads_.empty()) return;
    std::vector<EntryPointer> entries;
    entries.reserve(upcoming.size());
    for (const AheadFetch& fetch : upcoming) entries.push_back(entryOf(fetch));
    const std::lock_guard<std::mutex> lock(mutex_);
    int through = aheadThrough_;
    for (EntryPointer& entry : entries) {
        if (entry->line <= aheadThrough_ && !again) continue;
        through = std::max(through, entry->line);
        // Line by line: what a line learns late still goes before the lines after it.
        entry->place = QueuePlace{{static_cast<std::uint64_t>(entry->line), ++added_}};
        ahead_.queue.add(std::move(entry));
    }
    aheadThrough_ = through;
    wakeOneIfStartable();
}

Prefetched LookAhead::waitFor(std::unique_lock<std::mutex>& lock, const EntryPointer& entry) {
    entry->awaited = true;
    finished_.wait(lock, [&entry] { return entry->state == Entry::State::done; });
    Prefetched result = std::move(entry->result);
    kindOf(*entry).queue.remove(*entry);
    taken(*entry);
    wakeOneIfStartable();  // one result fewer waits: another may start
    return result;
}

std::optional<Prefetched> LookAhead::take(const Download& download) {
    std::unique_lock<std::mutex> lock(mutex_);
    const EntryPointer found = downloads_.queue.find(downloadKey(download));
    if (!found) return std::nullopt;
    for (EntryPointer before = downloads_.queue.first(); before != found;
         before = downloads_.queue.first()) {
        drop(before);
    }
    if (found->waiting()) {
        downloads_.queue.remove(*found);  // not started: the worker's own fetch is as quick
        wakeOneIfStartable();
        return std::nullopt;
    }
    return waitFor(lock, found);
}

void LookAhead::taken(Entry& entry) {
    Kind& kind = kindOf(entry);
    --kind.done;
    if (entry.ahead) bytesAhead_ -= entry.result.bytes;
}

std::optional<Prefetched> LookAhead::takeAhead(int line, const Text& address, const Text& target) {
    std::unique_lock<std::mutex> lock(mutex_);
    lineInHand_ = std::max(lineInHand_, line);
    // Lines come in order, so the bodies of earlier lines are the first ones.
    for (EntryPointer first = ahead_.queue.first(); first && first->line < line;
         first = ahead_.queue.first()) {
        drop(first);
    }
    const EntryPointer found = ahead_.queue.find(aheadKey(line, address, target));
    if (!found) {
        wakeOneIfStartable();
        return std::nullopt;
    }
    if (found->waiting()) {
        ahead_.queue.remove(*found);
        wakeOneIfStartable();
        return std::nullopt;
    }
    return waitFor(lock, found);
}

void LookAhead::forget() {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (Kind* kind : {&downloads_, &ahead_}) {
        while (EntryPointer first = kind->queue.first()) drop(first);
    }
    aheadThrough_ = 0;
    lineInHand_ = 0;
}

void LookAhead::drop(const EntryPointer& entry) {
    Kind& kind = kindOf(*entry);
    kind.queue.remove(*entry);
    switch (entry->state) {
        case Entry::State::running:
            entry->dropped = true;  // its thread discards it when the transfer ends
            break;
        case Entry::State::done:
            taken(*entry);
            if (entry->result.ready) discard_(entry->result);
            break;
        case Entry::State::waiting:
            break;
    }
}

LookAhead::EntryPointer LookAhead::nextToStart() {
    if (running_ >= parallel_) return nullptr;
    const auto hostFits = [this](const std::string& host) {
        const auto found = runningPerHost_.find(host);
        return found == runningPerHost_.end() || found->second < perHost_;
    };
    // Finished results wait in files; their number is capped for the downloads and, apart,
    // for the bodies ahead, so that neither crowds the other out.
    if (downloads_.done + downloads_.running < mostWaiting_) {
        if (EntryPointer entry = downloads_.queue.firstWaiting(hostFits)) return entry;
    }
    EntryPointer next = ahead_.queue.firstWaiting(hostFits);
    // The line in hand takes its results as they come: what it waits for is never held back by
    // what the lines after it have waiting.
    if (!next || next->line <= lineInHand_) return next;
    // The lines to come hold twice as many: results taken in the lines' order come in bursts
    // at each line's end, and a window of one line's worth left the transfers idle there.
    if (ahead_.done + ahead_.running >= 2 * mostWaiting_ || bytesAhead_ >= kMostBytesAhead) {
        return nullptr;
    }
    return next;
}

void LookAhead::wakeOneIfStartable() {
    if (idle_ == 0 || wakePending_ || stopping_ || !nextToStart()) return;
    wakePending_ = true;
    startable_.notify_one();
}

void LookAhead::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        EntryPointer entry;
        while (!stopping_ && !(entry = nextToStart())) {
            ++idle_;
            startable_.wait(lock);
            --idle_;
            wakePending_ = false;
        }
        if (stopping_) return;
        Kind& kind = kindOf(*entry);
        kind.queue.started(*entry);
        entry->state = Entry::State::running;
        ++running_;
        ++kind.running;
        ++runningPerHost_[entry->host];
        // More may start than this one: the next idle thread sees to it.
        wakeOneIfStartable();
        const Download download = entry->download;
        const auto then = entry->then;
        lock.unlock();
        Prefetched result = fetch_(download, entry->spare);
        // What the body names is known before the body is handed over, so that the line's
        // next fetches are under way as early as can be.
        std::vector<AheadFetch> following;
        if (then && result.ready) following = then(result);
        std::vector<EntryPointer> named;
        named.reserve(following.size());
        for (AheadFetch& next : following) {
            next.line = entry->line;
            named.push_back(entryOf(next));
        }
        lock.lock();
        --running_;
        --kind.running;
        const auto host = runningPerHost_.find(entry->host);
        if (--host->second == 0) runningPerHost_.erase(host);
        if (entry->dropped) {
            if (result.ready) discard_(result);
        } else {
            entry->state = Entry::State::done;
            entry->result = std::move(result);
            ++kind.done;
            if (entry->ahead) bytesAhead_ += entry->result.bytes;
            for (EntryPointer& next : named) {
                next->place = entry->place;
                next->place.steps.push_back(++entry->named);
                kind.queue.add(std::move(next));
            }
            if (entry->awaited) finished_.notify_all();
        }
        // This thread looks for its next start itself; others are woken from there.
    }
}

}  // namespace lansong
