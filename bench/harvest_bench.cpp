// Cost of the harvest of an item page apart from the network: the head's text work, the address
// harvest, the three picture rules and all of it for one item, beside the same item run whole
// against a loopback site that serves its page, description, style sheets and pictures. The work
// outside the network should stay a small share of the item (under 5%); the program prints that
// share after the table, from the medians when repetitions are asked for.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target harvest_bench
//   cd build/release/bin
//   ./harvest_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Build it in Release only; the figures of a Debug or sanitizer build mean nothing.
//
// The pieces that copy the whole page move with the allocator: while freed 500 KB texts go back
// to the system, every iteration faults its pages in again and the head costs over ten times what
// it costs once the allocator keeps them (as it does after a larger block was freed, which the
// order of the benchmarks decides; try --benchmark_enable_random_interleaving=true).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "harvest/description_pictures.h"
#include "harvest/item_page_head.h"
#include "harvest/item_page_state.h"
#include "harvest/item_page_worker.h"
#include "harvest/picture_rules.h"
#include "harvest/save_picture.h"
#include "jobs/picture_download.h"
#include "jobs/session.h"
#include "model/main_window_model.h"
#include "model/settings.h"
#include "model/window_helpers.h"
#include "support/bench_fixtures.h"
#include "support/linked_texts.h"
#include "support/loopback_site.h"
#include "support/sample_page.h"

namespace {

using lansong::Bytes;
using lansong::Control;
using lansong::ItemPageState;
using lansong::Session;
using lansong::Text;
using lansong::TextList;

// The page links four style sheets; the item fetches each of them.
constexpr int kStyleSheetsPerItem = 4;

// --- inputs, as the network would hand them over -----------------------------------------------

const Bytes& pageBytes() {
    static const Bytes bytes = lansong::bytesOfText(lansong::samplePage());
    return bytes;
}

const Bytes& descriptionBytes() {
    static const Bytes bytes =
        lansong::bytesOfText(lansong::sampleDescription("http://img.alicdn.com"));
    return bytes;
}

const std::vector<Bytes>& styleSheetBytes() {
    static const std::vector<Bytes> sheets = [] {
        std::vector<Bytes> out;
        for (int i = 1; i <= kStyleSheetsPerItem; ++i) {
            out.push_back(lansong::bytesOfText(
                lansong::sampleStyleSheet("http://img.alicdn.com", static_cast<unsigned>(i))));
        }
        return out;
    }();
    return sheets;
}

// A session as the job loop leaves it for an item line. The save folder is only named: nothing
// offline touches the disk.
struct OfflineSession {
    explicit OfflineSession(bool sorted) {
        model.setChecked(Control::sortedSaveOption, sorted);
        model.setText(Control::saveFolderBox, "/tmp/lansong-bench-offline");
        session.job.jobFolderName = "job";
        session.job.progressTag = "1/1";
        session.job.currentLine =
            "https://item.taobao.com/item.htm?spm=a1z10.1-c&id=612345678901&ns=1";
    }
    // The boxes would grow over a job; each iteration starts them empty.
    void clearBoxes() {
        model.setText(Control::downloadLogBox, Text());
        model.setText(Control::cssUrlBox, Text());
    }

    lansong::SilentHost host;
    lansong::MainWindowModel model;
    Session session{model, host};
};

// --- the item's work without the network -------------------------------------------------------
//
// The steps below are those of the worker's sections with every fetch, existence test, folder
// creation and file write left out: the same library calls in the same order on the same texts.

Text withoutSeparators(const Text& text) {
    return lansong::replaceText(lansong::replaceText(text, "/", " "), "\\", " ");
}

// The head: the item's id and folder name, the page as text with every ")" a double quote, the
// cleaned title and the folder paths.
void headText(Session& session, ItemPageState& state, const Bytes& page) {
    const Text& line = session.job.currentLine;
    if (session.model.checked(Control::sortedSaveOption) && lansong::findText(line, "id=") != -1) {
        state.itemId = lansong::textBetween(line, "id=", "&");
        state.itemFolderName = withoutSeparators(state.itemId) + GBK_TEXT("_岚松集萃");
    }
    state.pageText = lansong::replaceText(lansong::textOfBytes(page), ")", "\"");
    if (lansong::findText(state.pageText, "<title>") != -1 && state.sortedSaving()) {
        Text title = lansong::textBetween(state.pageText, "<title>", "</title>");
        for (const Text& piece :
             {GBK_TEXT("-淘宝网"), GBK_TEXT(lansong::settings::tmallTitleSuffix), Text("..."),
              Text("-")}) {
            title = lansong::removeText(title, piece);
        }
        state.pageTitle = withoutSeparators(title);
        state.itemFolderName += "_" + state.pageTitle;
    }
    lansong::computeFolders(session, state);
}

Text sectionFolder(const ItemPageState& state, const Text& subFolderName) {
    return state.sortedSaving() ? state.itemFolder + subFolderName : state.itemFolder;
}

// savePicture's steps that stay off the disk and the network: the name's test and the counter.
bool countPicture(Session& session, ItemPageState& state, const Text& name) {
    if (!lansong::isUsableFileName(name)) return false;
    ++state.newDownloadCount;
    session.model.setText(Control::counterLabel, lansong::newDownloadsText(state.newDownloadCount));
    return true;
}

void mainPictureRule(Session& session, ItemPageState& state) {
    state.mainFolder = sectionFolder(state, GBK_TEXT("主图及属性图\\"));
    int fileNumber = 1;
    for (const Text& match : state.pageMatches) {
        const Text address =
            lansong::stripSuffixes(lansong::cleanAddress(match), lansong::thumbnailSuffixes());
        if (lansong::findText(address, ".jpg") == -1) continue;
        lansong::logAddress(session, address);
        const Text name = session.model.checked(Control::sortedSaveOption)
                              ? lansong::textOfInt(fileNumber) + ".jpg"
                              : lansong::fileNameOfAddress(address);
        if (countPicture(session, state, name)) ++fileNumber;
    }
}

// The second description source, the one the sample page names ("descUrl":").
void descriptionRule(Session& session, ItemPageState& state, const Bytes& source) {
    lansong::MainWindowModel& model = session.model;
    state.descFolder = sectionFolder(state, GBK_TEXT("宝贝描述\\"));
    const Text sourceText = lansong::textOfBytes(source);
    const TextList matches = lansong::harvestMatches(sourceText, lansong::addressPattern());
    // The cleaning goes through scratchBox, as the section's does.
    model.setText(Control::scratchBox, sourceText);
    model.setText(Control::scratchBox,
                  lansong::removeText(model.text(Control::scratchBox), "var desc='"));
    model.setText(Control::scratchBox, lansong::removeText(model.text(Control::scratchBox), "';"));
    model.setText(Control::scratchBox,
                  lansong::replaceText(model.text(Control::scratchBox), "</p>\\", "</p>"));
    state.descriptionText = model.text(Control::scratchBox);

    int pictureNumber = 0;
    int fileNumber = 1;
    for (const Text& match : matches) {
        const Text address = lansong::cleanAddress(match);
        if (!lansong::isPictureAddress(address)) continue;
        const Text extension = lansong::pictureExtension(address);
        ++pictureNumber;
        lansong::logAddress(session, address);
        const Text name = model.checked(Control::sortedSaveOption)
                              ? lansong::charOfCode(64 + (pictureNumber + 9) / 10) +
                                    lansong::textOfInt((pictureNumber - 1) % 10) + extension
                              : lansong::fileNameOfAddress(address);
        if (!countPicture(session, state, name)) continue;
        if (state.sortedSaving()) {
            state.descriptionText = lansong::replaceText(
                state.descriptionText, address, lansong::localFileAddress(state.descFolder + name));
        }
        ++fileNumber;
    }
    if (state.sortedSaving()) {
        const Bytes content = lansong::bytesOfText(state.descriptionText);  // what is written
        benchmark::DoNotOptimize(content.data());
        model.setText(Control::scratchBox, state.descriptionText);
    }
}

void styleSheetRule(Session& session, ItemPageState& state, const Text& styleSheet) {
    int fileNumber = 1;
    for (const Text& match : lansong::harvestMatches(styleSheet, lansong::styleSheetPattern())) {
        if (!lansong::isPictureAddress(match)) continue;
        const Text extension = lansong::pictureExtension(match);
        const Text address = lansong::cleanAddress(match);
        lansong::logAddress(session, address);
        const Text name = session.model.checked(Control::sortedSaveOption)
                              ? lansong::textOfInt(fileNumber) + extension
                              : lansong::fileNameOfAddress(address);
        if (countPicture(session, state, name)) ++fileNumber;
    }
}

// The style sheet section: the page harvested again without the ")" replacement, the folder
// paths taken afresh for every match, and the rule over each style sheet the page links.
void styleSheetSection(Session& session, ItemPageState& state, const Bytes& page,
                       const std::vector<Bytes>& styleSheets) {
    lansong::MainWindowModel& model = session.model;
    model.setNumber(Control::progressBar, 90);
    const TextList matches =
        lansong::harvestMatches(lansong::textOfBytes(page), lansong::addressPattern());
    std::size_t sheet = 0;
    for (int j = 1; j <= lansong::textCount(matches); ++j) {
        const Text address = lansong::stripSuffixes(
            lansong::cleanAddress(lansong::textAt(matches, j)), lansong::styleSheetSuffixes());
        lansong::computeFolders(session, state);
        state.otherFolder = sectionFolder(state, GBK_TEXT("其他图片\\"));
        if (lansong::findText(address, ".css") == -1) continue;
        model.setNumber(Control::progressBar, model.number(Control::progressBar) + j);
        lansong::appendToBox(model, Control::cssUrlBox, address + "\r\n\r\n");
        const Bytes& styleSheet = styleSheets[sheet++ % styleSheets.size()];
        styleSheetRule(session, state, lansong::textOfBytes(styleSheet));
    }
}

void offlineItem(Session& session, ItemPageState& state) {
    headText(session, state, pageBytes());
    state.pageMatches = lansong::harvestMatches(state.pageText, lansong::addressPattern());
    mainPictureRule(session, state);
    descriptionRule(session, state, descriptionBytes());
    styleSheetSection(session, state, pageBytes(), styleSheetBytes());
}

// An item with its head done, for the benchmarks of the later pieces.
ItemPageState headedItem(Session& session) {
    ItemPageState state;
    headText(session, state, pageBytes());
    state.pageMatches = lansong::harvestMatches(state.pageText, lansong::addressPattern());
    return state;
}

void reportPage(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pageBytes().size()));
}

// --- the pieces ---------------------------------------------------------------------------------

void headTextWork(benchmark::State& state) {
    OfflineSession offline(true);  // sorted saving: the id and the title are worked out too
    for (auto _ : state) {
        ItemPageState item;
        headText(offline.session, item, pageBytes());
        benchmark::DoNotOptimize(item.itemFolder.data());
    }
    reportPage(state);
}
BENCHMARK(headTextWork)->Unit(benchmark::kMicrosecond);

void harvestAddresses(benchmark::State& state) {
    OfflineSession offline(true);
    const ItemPageState item = headedItem(offline.session);
    for (auto _ : state) {
        const TextList matches = lansong::harvestMatches(item.pageText, lansong::addressPattern());
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(item.pageMatches.size());
    reportPage(state);
}
BENCHMARK(harvestAddresses)->Unit(benchmark::kMicrosecond);

void mainPictures(benchmark::State& state) {
    OfflineSession offline(state.range(0) != 0);
    ItemPageState item = headedItem(offline.session);
    for (auto _ : state) {
        offline.clearBoxes();
        item.newDownloadCount = 0;
        mainPictureRule(offline.session, item);
    }
    state.counters["pictures"] = item.newDownloadCount;
}
BENCHMARK(mainPictures)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void descriptionPictures(benchmark::State& state) {
    OfflineSession offline(state.range(0) != 0);
    ItemPageState item = headedItem(offline.session);
    for (auto _ : state) {
        offline.clearBoxes();
        item.newDownloadCount = 0;
        descriptionRule(offline.session, item, descriptionBytes());
    }
    state.counters["pictures"] = item.newDownloadCount;
}
BENCHMARK(descriptionPictures)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One style sheet; the item has kStyleSheetsPerItem of them.
void styleSheetPictures(benchmark::State& state) {
    OfflineSession offline(state.range(0) != 0);
    ItemPageState item = headedItem(offline.session);
    const Text styleSheet = lansong::textOfBytes(styleSheetBytes().front());
    for (auto _ : state) {
        offline.clearBoxes();
        item.newDownloadCount = 0;
        styleSheetRule(offline.session, item, styleSheet);
    }
    state.counters["pictures"] = item.newDownloadCount;
}
BENCHMARK(styleSheetPictures)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The page's second harvest and its folder paths, and the rule over all the item's style sheets.
void styleSheetSectionWork(benchmark::State& state) {
    OfflineSession offline(state.range(0) != 0);
    ItemPageState item = headedItem(offline.session);
    for (auto _ : state) {
        offline.clearBoxes();
        item.newDownloadCount = 0;
        styleSheetSection(offline.session, item, pageBytes(), styleSheetBytes());
    }
    state.counters["pictures"] = item.newDownloadCount;
    reportPage(state);
}
BENCHMARK(styleSheetSectionWork)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// --- the whole item ------------------------------------------------------------------------------

void wholeItemOffline(benchmark::State& state) {
    OfflineSession offline(state.range(0) != 0);
    int pictures = 0;
    for (auto _ : state) {
        offline.clearBoxes();
        ItemPageState item;
        offlineItem(offline.session, item);
        pictures = item.newDownloadCount;
    }
    state.counters["pictures"] = pictures;
    reportPage(state);
}
BENCHMARK(wholeItemOffline)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same item through the worker, package export off, against the loopback site: page,
// description, four style sheets and a 20 KB body for every picture, into a fresh save folder.
void wholeItemOnLoopback(benchmark::State& state) {
    static lansong::LoopbackSite site(20 * 1024);
    lansong::SilentHost host;
    lansong::MainWindowModel model;
    Session session(model, host);
    model.setChecked(Control::sortedSaveOption, state.range(0) != 0);
    model.setChecked(Control::packageExportOption, false);
    session.job.jobFolderName = "job";
    session.job.progressTag = "1/1";
    session.job.currentLine = site.itemAddress();
    const std::size_t requestsBefore = site.requests();
    for (auto _ : state) {
        state.PauseTiming();
        {
            lansong::ScratchFolder folder;  // every picture is fetched anew
            model.setText(Control::saveFolderBox, folder.text());
            model.setText(Control::downloadLogBox, Text());
            model.setText(Control::cssUrlBox, Text());
            lansong::createFolder(folder.text() + "\\job");
            state.ResumeTiming();
            lansong::itemPageWorker(session);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    const auto perItem = [&state](std::size_t count) {
        return static_cast<double>(count) / static_cast<double>(state.iterations());
    };
    state.counters["pictures"] = perItem(static_cast<std::size_t>(session.tally.newFiles));
    if (session.tally.failedDownloads > 0) {  // every picture should arrive
        state.counters["failed"] = perItem(static_cast<std::size_t>(session.tally.failedDownloads));
    }
    state.counters["requests"] = perItem(site.requests() - requestsBefore);
}
BENCHMARK(wholeItemOnLoopback)
    ->ArgName("sorted")
    ->Arg(0)
    ->Arg(1)
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- the share -----------------------------------------------------------------------------------

// The console table, and each benchmark's times kept for the share printed at the end: the
// median when repetitions are asked for, otherwise the one run.
class ShareReporter : public benchmark::ConsoleReporter {
public:
    ShareReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (run.error_occurred || !(median || single)) continue;
            const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            times_[run.run_name.function_name + "/" + run.run_name.args] = {
                run.GetAdjustedCPUTime() * toMs, run.GetAdjustedRealTime() * toMs};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printShares() const {
        bool headed = false;
        for (const char* arg : {"sorted:0", "sorted:1"}) {
            const auto offline = times_.find(std::string("wholeItemOffline/") + arg);
            const auto item = times_.find(std::string("wholeItemOnLoopback/") + arg);
            if (offline == times_.end() || item == times_.end()) continue;
            if (!headed) {
                std::printf("\nWork outside the network as a share of the whole item:\n");
                headed = true;
            }
            std::printf(
                "  %s  offline %.2f ms CPU; item %.1f ms real, %.1f ms CPU of its thread; "
                "share %.1f%% of the item's time, %.1f%% of its CPU\n",
                arg, offline->second.cpuMs, item->second.realMs, item->second.cpuMs,
                100.0 * offline->second.cpuMs / item->second.realMs,
                100.0 * offline->second.cpuMs / item->second.cpuMs);
        }
    }

private:
    struct Times {
        double cpuMs;
        double realMs;
    };
    std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printShares();
    benchmark::Shutdown();
    return 0;
}
