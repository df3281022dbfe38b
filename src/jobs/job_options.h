// What a job collects: the picture kinds, how they are saved, and the data package. A line runs
// with the options the job held when it started.
#pragma once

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

// Sets one option and keeps the package consistent with the rest, the same rules the window's
// check boxes follow: no sorted saving or no detail pictures, no package (and no detail pictures,
// no link stripping); a package, detail pictures too. `separate` false means combined.
void setOption(JobOptions& options, OptionFlag flag, bool wanted);

}  // namespace lansong
