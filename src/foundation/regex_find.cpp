// The regular-expression search over Text, with Boost.Regex (see regex_find.h).
#include "foundation/regex_find.h"

#include <boost/regex.hpp>

#include <map>
#include <optional>

namespace lansong {
namespace {

// Compiled patterns are kept per thread: the harvest uses the same two patterns for every item.
const boost::regex* compiled(const Text& pattern) {
    thread_local std::map<Text, std::optional<boost::regex>> cache;
    auto found = cache.find(pattern);
    if (found == cache.end()) {
        std::optional<boost::regex> expression;
        try {
            expression.emplace(pattern, boost::regex::perl | boost::regex::mod_s);
        } catch (const boost::regex_error&) {
            expression.reset();
        }
        found = cache.emplace(pattern, std::move(expression)).first;
    }
    return found->second ? &*found->second : nullptr;
}

}  // namespace

void regexForEachMatch(const Text& pattern, const Text& text,
                       const std::function<void(const Text& match)>& take) {
    const boost::regex* expression = compiled(pattern);
    if (expression == nullptr || text.empty()) return;
    try {
        boost::sregex_iterator it(text.begin(), text.end(), *expression);
        for (const boost::sregex_iterator end; it != end; ++it) take(it->str());
    } catch (const std::runtime_error&) {
        // Boost gives up on patterns that would take too long; what was found so far stands.
    }
}

TextList regexFindAll(const Text& pattern, const Text& text) {
    TextList matches;
    regexForEachMatch(pattern, text, [&matches](const Text& match) { matches.push_back(match); });
    return matches;
}

bool regexFindsAny(const Text& pattern, const Text& text) {
    const boost::regex* expression = compiled(pattern);
    if (expression == nullptr || text.empty()) return false;
    try {
        return boost::regex_search(text.begin(), text.end(), *expression);
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace lansong
