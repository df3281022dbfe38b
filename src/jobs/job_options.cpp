#include "jobs/job_options.h"

namespace lansong {
namespace {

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

void setOption(JobOptions& options, OptionFlag flag, bool wanted) {
    // As a click on a box already in the wanted state: nothing else moves.
    if (fieldOf(options, flag) == wanted) return;
    switch (flag) {
        case OptionFlag::main:
            options.mainPictures = wanted;
            break;
        case OptionFlag::other:
            options.otherPictures = wanted;
            break;
        case OptionFlag::sorted:
            options.sortedSaving = wanted;
            if (!wanted) options.package = false;
            break;
        case OptionFlag::package:
            options.package = wanted;
            if (wanted) options.detailPictures = true;
            break;
        case OptionFlag::detail:
            options.detailPictures = wanted;
            if (!wanted) {
                options.package = false;
                options.stripLinks = false;
            }
            break;
        case OptionFlag::separate:
            options.separatePackage = wanted;
            break;
        case OptionFlag::stripLinks:
            options.stripLinks = wanted;
            break;
        case OptionFlag::video:
            options.video = wanted;
            break;
    }
}

}  // namespace lansong
