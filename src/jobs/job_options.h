// What a job collects: the picture kinds, how they are saved, and the data package. A line runs
// with the options the job held when it started.
#pragma once

#include <vector>

namespace lansong {

struct JobOptions {
    bool mainPictures = true;
    bool detailPictures = true;
    bool otherPictures = true;
    bool sortedSaving = true;
    bool package = true;
    bool separatePackage = false;  // one package per item instead of the job's combined one
    bool stripLinks = true;
    bool video = true;  // the item's videos come with its main pictures

    bool anyPictures() const { return mainPictures || detailPictures || otherPictures; }
    bool combinedPackage() const { return package && !separatePackage; }
    bool separatePackages() const { return package && separatePackage; }
    bool operator==(const JobOptions&) const = default;
};

// The options one at a time, as the command line names them.
enum class OptionFlag { main, detail, other, sorted, package, separate, stripLinks, video };

// What one option taking a new state brings with it, so that the package stays consistent
// with the rest: no sorted saving, no package; a package, detail pictures too; no detail
// pictures, no package and no link stripping. What follows brings nothing further. These are
// the rules of lansong-cli's flags and of the window's check boxes alike.
struct OptionConsequence {
    OptionFlag flag;
    bool state;
};
std::vector<OptionConsequence> consequencesOf(OptionFlag flag, bool state);

// Sets one option and what follows from it, as a click on a box does: an option already in the
// wanted state changes nothing else. `separate` false means combined.
void setOption(JobOptions& options, OptionFlag flag, bool wanted);

}  // namespace lansong
