// Many replacements over one text in a single pass (see text_replace_each.h).
#include "foundation/text_replace_each.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string_view>
#include <unordered_map>

namespace lansong {
namespace {

// Polynomial hash modulo 2^61 - 1: a prefix of the text is hashed byte by byte as it grows, so
// every needle length is checked at a position for the cost of the longest one.
constexpr std::uint64_t kModulus = (std::uint64_t{1} << 61) - 1;
constexpr std::uint64_t kBase = 0x1F3D5B79A3C4E6ABULL % kModulus;
__extension__ typedef unsigned __int128 Wide;

std::uint64_t extended(std::uint64_t hash, unsigned char byte) {
    const Wide product = static_cast<Wide>(hash) * kBase + byte + 1;
    std::uint64_t folded =
        static_cast<std::uint64_t>(product & kModulus) + static_cast<std::uint64_t>(product >> 61);
    if (folded >= kModulus) folded -= kModulus;
    return folded;
}

std::uint64_t hashOf(std::string_view bytes) {
    std::uint64_t hash = 0;
    for (const char c : bytes) hash = extended(hash, static_cast<unsigned char>(c));
    return hash;
}

std::uint64_t keyOf(std::uint64_t hash, std::size_t length) {
    return hash ^ (static_cast<std::uint64_t>(length) * 0x9E3779B97F4A7C15ULL);
}

// The needles by their first bytes (a cheap filter at each position), then by length and hash.
class NeedleIndex {
public:
    explicit NeedleIndex(const std::vector<std::string_view>& needles) : needles_(needles) {
        gateLength_ = needles.front().size();
        for (const std::string_view needle : needles)
            gateLength_ = std::min(gateLength_, needle.size());
        gateLength_ = std::min<std::size_t>(gateLength_, 8);
        for (std::size_t i = 0; i < needles.size(); ++i) {
            std::vector<std::size_t>& lengths = gates_[needles[i].substr(0, gateLength_)];
            const auto at = std::lower_bound(lengths.begin(), lengths.end(), needles[i].size());
            if (at == lengths.end() || *at != needles[i].size())
                lengths.insert(at, needles[i].size());
            byKey_[keyOf(hashOf(needles[i]), needles[i].size())].push_back(i);
        }
    }

    // Calls found(needle number) for each needle that starts at `at`.
    template <typename Found>
    void matchesAt(std::string_view text, std::size_t at, Found found) const {
        if (text.size() - at < gateLength_) return;
        const auto gate = gates_.find(text.substr(at, gateLength_));
        if (gate == gates_.end()) return;
        std::uint64_t hash = 0;
        std::size_t hashed = 0;
        for (const std::size_t length : gate->second) {
            if (text.size() - at < length) break;
            for (; hashed < length; ++hashed)
                hash = extended(hash, static_cast<unsigned char>(text[at + hashed]));
            const auto bucket = byKey_.find(keyOf(hash, length));
            if (bucket == byKey_.end()) continue;
            for (const std::size_t i : bucket->second) {
                if (needles_[i].size() == length &&
                    std::memcmp(needles_[i].data(), text.data() + at, length) == 0)
                    found(i);
            }
        }
    }

private:
    const std::vector<std::string_view>& needles_;
    std::size_t gateLength_ = 0;
    std::unordered_map<std::string_view, std::vector<std::size_t>> gates_;  // sorted lengths
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byKey_;
};

struct Match {
    std::size_t at;
    std::size_t needle;
};

// Every match of every needle at a character start; a lead byte that ends the text is half a
// character and starts nothing.
std::vector<Match> allMatches(const Text& text, const NeedleIndex& index) {
    std::vector<Match> matches;
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) {
        const bool halfCharacter =
            at + 1 == text.size() && static_cast<unsigned char>(text[at]) >= 0x80;
        if (halfCharacter) break;
        index.matchesAt(text, at, [&](std::size_t needle) { matches.push_back({at, needle}); });
    }
    return matches;
}

// The matches the calls in turn would replace: needle by needle, left to right, each skipping
// what overlaps its own previous match or any match an earlier needle took.
std::vector<Match> takenMatches(std::vector<Match> matches,
                                const std::vector<std::string_view>& needles) {
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        return a.needle != b.needle ? a.needle < b.needle : a.at < b.at;
    });
    std::map<std::size_t, std::size_t> taken;  // start -> end
    std::vector<Match> kept;
    std::size_t ownEnd = 0;
    for (std::size_t k = 0; k < matches.size(); ++k) {
        const Match& match = matches[k];
        if (k == 0 || matches[k - 1].needle != match.needle) ownEnd = 0;
        const std::size_t end = match.at + needles[match.needle].size();
        if (match.at < ownEnd) continue;
        auto next = taken.lower_bound(match.at);
        if (next != taken.end() && next->first < end) continue;
        if (next != taken.begin() && std::prev(next)->second > match.at) continue;
        taken.emplace(match.at, end);
        kept.push_back(match);
        ownEnd = end;
    }
    std::sort(kept.begin(), kept.end(), [](const Match& a, const Match& b) { return a.at < b.at; });
    return kept;
}

}  // namespace

Text replaceEach(const Text& text, const std::vector<TextReplacement>& replacements) {
    // A needle seen again would find nothing left after its first turn.
    std::vector<std::string_view> needles;
    std::vector<const Text*> replacementOf;
    std::unordered_map<std::string_view, std::size_t> seen;
    for (const TextReplacement& pair : replacements) {
        if (pair.needle.empty() || !seen.emplace(pair.needle, needles.size()).second) continue;
        needles.push_back(pair.needle);
        replacementOf.push_back(&pair.replacement);
    }
    if (text.empty() || needles.empty()) return text;

    const NeedleIndex index(needles);
    const std::vector<Match> kept = takenMatches(allMatches(text, index), needles);
    if (kept.empty()) return text;
    Text out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const Match& match : kept) {
        out.append(text, copied, match.at - copied);
        out += *replacementOf[match.needle];
        copied = match.at + needles[match.needle].size();
    }
    out.append(text, copied, Text::npos);
    return out;
}

}  // namespace lansong
