// Transfers in the order a taker will ask for them, kept so that each decision of the
// look-ahead costs O(log n) however many wait: the first waiting one whose host may take one
// more, the first one a taker names, and the first one of all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lansong {

// Where a transfer stands in the taker's order: first by line, then in the order it was handed
// over; those a body names come right after it (and before whatever comes after it), in the order
// it names them, and so on for what they name.
struct QueuePlace {
    std::vector<std::uint64_t> steps;

    bool operator<(const QueuePlace& other) const { return steps < other.steps; }
    bool operator==(const QueuePlace& other) const { return steps == other.steps; }
};

// `Item` has `place`, `host`, `key` (what a taker finds it by) and `waiting()`; an item leaves
// the waiting sets through started() before it stops being waiting.
template <class Item>
class StartQueue {
public:
    using Pointer = std::shared_ptr<Item>;

    bool empty() const { return order_.empty(); }

    void add(Pointer item) {
        const QueuePlace place = item->place;
        byKey_[item->key].insert(place);
        if (item->waiting()) addWaiting(*item);
        order_.emplace(place, std::move(item));
    }

    // The first of all, or nullptr.
    Pointer first() const { return order_.empty() ? nullptr : order_.begin()->second; }

    // The first with that key, or nullptr.
    Pointer find(const std::string& key) const {
        const auto found = byKey_.find(key);
        if (found == byKey_.end()) return nullptr;
        return order_.at(*found->second.begin());
    }

    // The first waiting item of a host for which `fits(host)` holds, or nullptr. Hosts that
    // don't fit are passed over: there are at most as many of them as transfers run at once.
    template <class Fits>
    Pointer firstWaiting(Fits fits) const {
        for (const auto& [place, host] : heads_) {
            if (fits(host)) return order_.at(place);
        }
        return nullptr;
    }

    // `item` is no longer waiting: it has started.
    void started(const Item& item) { removeWaiting(item); }

    void remove(const Item& item) {
        if (item.waiting()) removeWaiting(item);
        const auto keyed = byKey_.find(item.key);
        if (keyed != byKey_.end()) {
            keyed->second.erase(item.place);
            if (keyed->second.empty()) byKey_.erase(keyed);
        }
        order_.erase(item.place);
    }

private:
    void addWaiting(const Item& item) {
        std::set<QueuePlace>& places = waitingByHost_[item.host];
        if (!places.empty() && *places.begin() < item.place) {
            places.insert(item.place);
            return;
        }
        if (!places.empty()) heads_.erase({*places.begin(), item.host});
        places.insert(item.place);
        heads_.emplace(item.place, item.host);
    }

    void removeWaiting(const Item& item) {
        const auto found = waitingByHost_.find(item.host);
        if (found == waitingByHost_.end()) return;
        std::set<QueuePlace>& places = found->second;
        const bool wasHead = !places.empty() && *places.begin() == item.place;
        places.erase(item.place);
        if (!wasHead) return;
        heads_.erase({item.place, item.host});
        if (places.empty()) {
            waitingByHost_.erase(found);
        } else {
            heads_.emplace(*places.begin(), item.host);
        }
    }

    std::map<QueuePlace, Pointer> order_;
    std::unordered_map<std::string, std::set<QueuePlace>> byKey_;
    std::unordered_map<std::string, std::set<QueuePlace>> waitingByHost_;
    // The first waiting place of each host, in order.
    std::set<std::pair<QueuePlace, std::string>> heads_;
};

}  // namespace lansong
