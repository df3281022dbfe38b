// Fetching ahead: a worker says which downloads it will ask for next, in order, and they run up
// to `parallel` at once (at most `perHost` to one host) on threads of their own, while the
// worker still takes the results one by one in its own order. A result that was never handed
// over is not here: the worker then fetches it itself. The results wait in temporary files, so
// memory holds no bodies, and no more than a few of them wait at once.
//
// Lines to come are looked at too: the bodies their workers will fetch first (an item's page,
// then what its page names) and the downloads they will certainly make are fetched ahead, after
// the downloads of the line in hand, line by line, and wait for the line that asks for them.
// What waits is bounded: a number of results and a number of bytes.
//
// What a worker says it will ask for must be what it will ask for whatever the earlier
// downloads bring; the look-ahead only changes when a transfer happens, never whether.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "foundation/content_mark.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "jobs/reason.h"
#include "jobs/start_queue.h"

namespace lansong {

struct Download {
    Text address;
    Text path;  // where the worker will write it
    // A body its worker reads (a page, a description) rather than a file it saves: any answer
    // will do, where a saved file must be a picture or a video.
    bool body = false;

    bool operator==(const Download& other) const {
        return address == other.address && path == other.path;
    }
};

// What a fetch ahead left: `ready` when a temporary file holds the whole body; `final` when it
// failed for good (another try would bring the same), with the reasons; otherwise the worker
// fetches the download again itself, and sees a passing failure the usual way.
struct Prefetched {
    bool ready = false;
    bool final = false;
    PartFile part;  // the body, when ready; closed
    Reason fetchFailure;
    Reason writeFailure;
    // A failure that another try may mend: the worker goes on from it as the first try.
    std::optional<HttpResponse> passingFailure;
    std::uint64_t bytes = 0;  // the body's size, when ready
    ContentMark mark;         // the body's size and digest, when ready
    std::string contentType;  // the answer's, when ready
    bool spare = false;       // the temporary file is in the download's spare place
};

// A body that the worker of a later line (or of the line in hand) will fetch, or a download it
// will make. Its temporary file lies beside `download.path`.
struct AheadFetch {
    int line = 0;  // the job's line that will fetch it
    Download download;
    // The file the line's download writes; empty for a body its worker fetches.
    Text target;
    // Where its temporary file waits when none can be made beside `download.path` (its folder
    // is not there yet); empty for nowhere else.
    Text spare;
    // The fetches the same line will make for certain once this body has come whole, in order
    // (their own line is this one's); empty for none.
    std::function<std::vector<AheadFetch>(const Prefetched& body)> then;
};

class LookAhead {
public:
    // Fetches `download` into a temporary file beside its path (or beside `spare`, when not
    // empty and none can be made there) and says which.
    using Fetch = std::function<Prefetched(const Download& download, const Text& spare)>;
    // Removes a temporary file that nobody will take.
    using Discard = std::function<void(const Prefetched& prefetched)>;
    // The host of an address, for the per-host cap.
    using HostOf = std::function<std::string(const Text& address)>;

    LookAhead(int parallel, int perHost, Fetch fetch, Discard discard, HostOf hostOf);
    // Waits for the transfers under way and discards every result not taken.
    ~LookAhead();
    LookAhead(const LookAhead&) = delete;
    LookAhead& operator=(const LookAhead&) = delete;

    // Adds downloads the worker will ask for, after those it handed over before.
    void expect(const std::vector<Download>& upcoming);
    // The fetched-ahead result of `download`, waiting for it when it is under way; nothing when
    // it was never expected or was already taken. Expectations before it that were not taken
    // are dropped: the worker has passed them.
    std::optional<Prefetched> take(const Download& download);
    // Adds bodies and downloads that lines to come will fetch; those of a line handed over before
    // are left out, unless `again` (more for a line handed over before, once its line knows them).
    void expectAhead(const std::vector<AheadFetch>& upcoming, bool again = false);
    // The body `line` fetches from `address` (or, with a target, the download it writes there),
    // fetched ahead; nothing when it was not expected or had not started. What was handed over
    // for earlier lines is dropped: their lines are over.
    std::optional<Prefetched> takeAhead(int line, const Text& address, const Text& target = Text());
    // Drops every expectation and discards every result not taken (a job ended).
    void forget();

    int parallel() const { return parallel_; }

private:
    struct Entry {
        Download download;
        std::string host;
        std::string key;  // what take() or takeAhead() finds it by
        enum class State { waiting, running, done } state = State::waiting;
        Prefetched result;
        bool dropped = false;  // nobody will take it; discard when done
        bool ahead = false;    // handed over for a line, not a download of the worker in hand
        bool awaited = false;  // a taker waits for it
        int line = 0;          // of a fetch ahead
        Text spare;            // see AheadFetch
        QueuePlace place;
        std::uint64_t named = 0;  // entries its body named
        std::function<std::vector<AheadFetch>(const Prefetched& body)> then;

        bool waiting() const { return state == State::waiting; }
    };
    using EntryPointer = std::shared_ptr<Entry>;
    using Queue = StartQueue<Entry>;
    // A queue and its entries that run or wait, done, to be taken.
    struct Kind {
        Queue queue;
        std::size_t running = 0;
        std::size_t done = 0;
    };

    void serve();
    // The first waiting entry that may start now, or nullptr; downloads of the line in hand go
    // first, bodies ahead after them.
    EntryPointer nextToStart();
    // Wakes one idle transfer thread when one may start; that thread wakes the next.
    void wakeOneIfStartable();
    // Nobody will take `entry`: gone now, or discarded when its transfer ends.
    void drop(const EntryPointer& entry);
    // Waits until `entry` is done and hands its result over.
    Prefetched waitFor(std::unique_lock<std::mutex>& lock, const EntryPointer& entry);
    Kind& kindOf(const Entry& entry) { return entry.ahead ? ahead_ : downloads_; }
    EntryPointer entryOf(const AheadFetch& fetch) const;
    // A finished result leaves the waiting ones.
    void taken(Entry& entry);

    const int parallel_;
    const int perHost_;
    const std::size_t mostWaiting_;  // finished results not taken yet
    std::uint64_t bytesAhead_ = 0;   // the bytes of the finished fetches ahead not taken yet
    Fetch fetch_;
    Discard discard_;
    HostOf hostOf_;

    std::mutex mutex_;
    std::condition_variable startable_;  // transfer threads wait here for work
    std::condition_variable finished_;   // a taker waits here for its entry
    int idle_ = 0;                       // transfer threads waiting for work
    bool wakePending_ = false;           // one was woken and has not looked yet
    Kind downloads_;                     // downloads, in the worker's order
    Kind ahead_;                         // bodies of lines, in the lines' order
    std::uint64_t added_ = 0;
    int aheadThrough_ = 0;  // the last line whose bodies were handed over
    int lineInHand_ = 0;    // the last line that took what was handed over for it
    std::unordered_map<std::string, int> runningPerHost_;
    int running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace lansong
