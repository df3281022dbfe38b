// The options' rules as one table, and the options set one at a time through it (see
// job_options.h).
#include "jobs/job_options.h"

namespace lansong {
namespace {

struct OptionRule {
    OptionFlag flag;
    bool state;
    OptionConsequence then;
};

// In the order they apply.
constexpr OptionRule kRules[] = {
    {OptionFlag::sorted, false, {OptionFlag::package, false}},
    {OptionFlag::package, true, {OptionFlag::detail, true}},
    {OptionFlag::detail, false, {OptionFlag::package, false}},
    {OptionFlag::detail, false, {OptionFlag::stripLinks, false}},
};

bool& fieldOf(JobOptions& options, OptionFlag flag) {
    switch (flag) {
        case OptionFlag::main:
            return options.mainPictures;
        case OptionFlag::detail:
            return options.detailPictures;
        case OptionFlag::other:
            return options.otherPictures;
        case OptionFlag::sorted:
            return options.sortedSaving;
        case OptionFlag::package:
            return options.package;
        case OptionFlag::separate:
            return options.separatePackage;
        case OptionFlag::video:
            return options.video;
        case OptionFlag::stripLinks:
            break;
    }
    return options.stripLinks;
}

}  // namespace

std::vector<OptionConsequence> consequencesOf(OptionFlag flag, bool state) {
    std::vector<OptionConsequence> follow;
    for (const OptionRule& rule : kRules) {
        if (rule.flag == flag && rule.state == state) follow.push_back(rule.then);
    }
    return follow;
}

void setOption(JobOptions& options, OptionFlag flag, bool wanted) {
    bool& field = fieldOf(options, flag);
    if (field == wanted) return;
    field = wanted;
    for (const OptionConsequence& consequence : consequencesOf(flag, wanted)) {
        fieldOf(options, consequence.flag) = consequence.state;
    }
}

}  // namespace lansong
