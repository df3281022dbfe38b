// What an item's sections will download, worked out as soon as what names it is in: the page for
// the main pictures, each description for its pictures, each style sheet for its own. The plan
// foresees them as they become known and hands them over to the look-ahead, so that the sections'
// pictures are fetched ahead together rather than section after section, and those of the items
// after the line in hand too.
//
// Only what the item downloads whatever the downloads before it bring is foreseen: the sections'
// own tests, and nothing whose name an earlier section may write first into the folder it is
// tested in, nor an address an earlier section has (the item copies those). A section the plan
// has not handed over when the worker reaches it hands over its own downloads, and the plan
// foresees nothing more. The data package's pictures go into a folder the items share: they, and
// the sections after them, are foreseen once the item's line is in hand.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "foundation/text.h"
#include "harvest/item_page_state.h"
#include "jobs/download_plan.h"
#include "jobs/job_options.h"
#include "jobs/line_io.h"
#include "sites/page_plan.h"

namespace lansong {

// An item's sections in the order its worker runs them.
namespace ItemSection {
constexpr int main = 0;
inline int description(int source) {
    return 1 + source;
}
constexpr int package = 50;
inline int styleSheet(int sheet) {
    return 100 + sheet;  // 1-based, as the worker counts the page's addresses
}
}  // namespace ItemSection

// How much a plan foresees before its line is in hand.
enum class PlanReach {
    everything,   // bodies and pictures: nothing the lines before it write changes its tests
    bodiesFirst,  // bodies now, pictures once its line is in hand
    bodiesOnly,   // bodies only (a continued job: what its lines saved before stays)
};

struct ItemPlanSetup {
    int line = 0;
    Text address;
    JobOptions options;  // what the line is taken to run with
    Text jobFolder;      // ending in a backslash
    Text clockName;      // the clock's part of the item folder's name, when known
    PlanReach reach = PlanReach::everything;
};

class ItemPlan : public std::enable_shared_from_this<ItemPlan> {
public:
    // `disk` answers the plan's tests of files and folders, from the transfer threads too.
    static std::shared_ptr<ItemPlan> make(ItemPlanSetup setup, LineIo& disk);

    // The page's fetch ahead; what follows it is foreseen as it comes.
    ExpectedFetch pageFetch();
    // The line is in hand with these options and this clock name: what a plan that waited for
    // it foresees now. A plan made for other options foresees nothing more.
    std::vector<ExpectedFetch> inHand(const JobOptions& options, const Text& clockName);
    // True when the plan handed the section's downloads over; otherwise the section hands over
    // its own and the plan foresees nothing more.
    bool tookSection(int section);

    ItemPlan(ItemPlanSetup setup, LineIo& disk) : setup_(std::move(setup)), disk_(disk) {}

private:
    // Where a group of downloads goes and is tested, by the section that makes them.
    enum class Place { main, item, description, styleSheet, package };
    struct Group {
        Place place = Place::main;
        bool byCount = false;  // its names count the downloads that succeeded
        std::vector<PlannedDownload> planned;
    };
    struct Section {
        int id = 0;
        int description = -1;  // a description's place in page_.descriptions; -1 for none
        Text body;             // the address its downloads are named in; empty for the page
        bool arrived = false;
        std::vector<Group> groups;
    };

    std::vector<ExpectedFetch> pageArrived(const Bytes& body, const std::string& contentType);
    std::vector<ExpectedFetch> bodyArrived(const Text& address, const Bytes& body,
                                           const std::string& contentType);
    // The sections that can be foreseen now, in order; under the lock.
    std::vector<ExpectedFetch> advance();
    void foreseeSection(const Section& section, const Text& itemFolder,
                        std::vector<ExpectedFetch>& foreseen);
    void foreseeGroup(const Group& group, const Text& itemFolder,
                      std::vector<ExpectedFetch>& foreseen);

    const ItemPlanSetup setup_;
    LineIo& disk_;

    std::mutex mutex_;
    Text clockName_;
    PagePlan page_;  // what the page names; its descriptions stay for their bodies
    bool pageIn_ = false;
    bool inHand_ = false;
    bool closed_ = false;
    std::vector<Section> sections_;
    std::size_t next_ = 0;
    std::set<int> handedOver_;  // the sections handed over, by id
    std::set<Text> addresses_;  // of the sections planned so far
    std::set<Text> written_;    // the files they may write, folded to lower case
    std::set<Text> writtenFolders_;
};

// Whether the item's plan handed the section's downloads over (so that it hands over none itself).
bool planHandedOver(const ItemPageState& state, int section);

}  // namespace lansong
