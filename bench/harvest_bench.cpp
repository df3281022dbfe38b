// Cost of the harvest of an item page apart from the network: the item page's own sections (head,
// address harvest, main, description and style-sheet pictures) and the whole worker, run through
// an in-memory stand-in for the network and the disk, beside the same item run whole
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
#include "foundation/clock.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "harvest/description_pictures.h"
#include "harvest/item_page_head.h"
#include "harvest/item_page_state.h"
#include "harvest/item_page_worker.h"
#include "harvest/main_pictures.h"
#include "harvest/style_sheet_pictures.h"
#include "jobs/line_io.h"
#include "package/combined_package.h"
#include "sites/picture_rules.h"
#include "support/bench_fixtures.h"
#include "support/bench_line.h"
#include "support/linked_texts.h"
#include "support/loopback_site.h"
#include "support/sample_page.h"

namespace {

using lansong::Bytes;
using lansong::ItemPageState;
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

// The network and the disk as the sections see them, kept in memory: the page for the item's
// address, the description for its address, a style sheet for every ".css" address (in turn) and
// a small body for every picture; no file exists, every folder and write succeeds and is dropped.
class OfflineIo final : public lansong::LineIo {
public:
    explicit OfflineIo(Text itemAddress) : itemAddress_(std::move(itemAddress)) {}

    lansong::FetchResult fetch(const Text& address) override {
        if (address == itemAddress_) return {pageBytes(), {}};
        if (lansong::findText(address, "desc.alicdn.com") != -1) {
            return {descriptionBytes(), {}};
        }
        if (lansong::findText(address, ".css") != -1) {
            const std::vector<Bytes>& sheets = styleSheetBytes();
            return {sheets[nextSheet_++ % sheets.size()], {}};
        }
        return {picture_, {}};
    }
    bool fileExists(const Text&) override { return false; }
    bool createFolder(const Text&) override { return true; }
    Bytes readFile(const Text&) override { return Bytes(); }
    bool holdsFiles(const Text&) override { return false; }
    lansong::FileContent readInputFile(const Text&) override { return {}; }
    lansong::WriteResult writeFile(const Text&, const Bytes& content) override {
        benchmark::DoNotOptimize(content.data());
        return {};
    }

private:
    Text itemAddress_;
    Bytes picture_ = Bytes(64, 0xFF);
    std::size_t nextSheet_ = 0;
};

// An item line as a job hands it to its worker, working through OfflineIo.
struct OfflineSession {
    explicit OfflineSession(bool sorted) : bench(kItemAddress, optionsOf(sorted)) {}
    // An item with its head done, for the benchmarks of the later sections.
    ItemPageState headedItem() {
        ItemPageState state;
        lansong::runItemPageHead(line, state);
        return state;
    }
    static lansong::JobOptions optionsOf(bool sorted) {
        lansong::JobOptions options;
        options.sortedSaving = sorted;
        options.package = false;
        return options;
    }

    static constexpr const char* kItemAddress =
        "https://item.taobao.com/item.htm?spm=a1z10.1-c&id=612345678901&ns=1";
    lansong::BenchLine bench;
    OfflineIo io{kItemAddress};
    lansong::LineContext line = bench.context(io);
    lansong::CombinedPackage combinedPackage;
};

void reportPage(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pageBytes().size()));
}

// --- the sections, offline
// ------------------------------------------------------------------------

void itemHead(benchmark::State& state) {
    OfflineSession offline(true);  // sorted saving: the id and the title are worked out too
    for (auto _ : state) {
        ItemPageState item;
        lansong::runItemPageHead(offline.line, item);
        benchmark::DoNotOptimize(item.itemFolder.data());
    }
    reportPage(state);
}
BENCHMARK(itemHead)->Unit(benchmark::kMicrosecond);

void harvestAddresses(benchmark::State& state) {
    OfflineSession offline(true);
    const ItemPageState item = offline.headedItem();
    std::size_t found = 0;
    for (auto _ : state) {
        const TextList matches = lansong::harvestMatches(item.pageText, lansong::addressPattern());
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(found);
    reportPage(state);
}
BENCHMARK(harvestAddresses)->Unit(benchmark::kMicrosecond);

void mainPictures(benchmark::State& state) {
    OfflineSession offline(state.range(0) != 0);
    ItemPageState item = offline.headedItem();
    for (auto _ : state) {
        item.newDownloadCount = 0;
        lansong::runMainPictures(offline.line, item);
    }
    state.counters["pictures"] = item.newDownloadCount;
}
BENCHMARK(mainPictures)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void descriptionPictures(benchmark::State& state) {
    OfflineSession offline(state.range(0) != 0);
    ItemPageState item = offline.headedItem();
    for (auto _ : state) {
        item.newDownloadCount = 0;
        lansong::runDescriptionPictures(offline.line, item);
    }
    state.counters["pictures"] = item.newDownloadCount;
}
BENCHMARK(descriptionPictures)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The page's second harvest, its folder paths, and the pictures of the item's style sheets.
void styleSheetPictures(benchmark::State& state) {
    OfflineSession offline(state.range(0) != 0);
    ItemPageState item = offline.headedItem();
    for (auto _ : state) {
        item.newDownloadCount = 0;
        lansong::runStyleSheetPictures(offline.line, item);
    }
    state.counters["pictures"] = item.newDownloadCount;
    reportPage(state);
}
BENCHMARK(styleSheetPictures)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// --- the whole item ------------------------------------------------------------------------------

// The worker itself, every section, through OfflineIo.
void wholeItemOffline(benchmark::State& state) {
    OfflineSession offline(state.range(0) != 0);
    const int before = offline.bench.tally.newFiles;
    for (auto _ : state) {
        lansong::itemPageWorker(offline.line, offline.combinedPackage);
    }
    state.counters["pictures"] = static_cast<double>(offline.bench.tally.newFiles - before) /
                                 static_cast<double>(state.iterations());
    reportPage(state);
}
BENCHMARK(wholeItemOffline)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same item through the worker, package export off, against the loopback site: page,
// description, four style sheets and a 20 KB body for every picture, into a fresh save folder.
void wholeItemOnLoopback(benchmark::State& state) {
    static lansong::LoopbackSite site(20 * 1024);
    lansong::HttpClient http;
    lansong::BenchLine bench(site.itemAddress(), OfflineSession::optionsOf(state.range(0) != 0));
    lansong::CombinedPackage combinedPackage;
    const std::size_t requestsBefore = site.requests();
    for (auto _ : state) {
        state.PauseTiming();
        {
            lansong::ScratchFolder folder;  // every picture is fetched anew
            bench.inFolder(folder.text());
            lansong::FoundationIo io(http, bench.report, bench.job);
            io.workBelow(folder.text());
            if (!lansong::createFolder(folder.text() + "\\job")) state.SkipWithError("no folder");
            lansong::LineContext line = bench.context(io);
            state.ResumeTiming();
            lansong::itemPageWorker(line, combinedPackage);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    const lansong::JobTally& tally = bench.tally;
    const auto perItem = [&state](std::size_t count) {
        return static_cast<double>(count) / static_cast<double>(state.iterations());
    };
    state.counters["pictures"] = perItem(static_cast<std::size_t>(tally.newFiles));
    if (tally.failedDownloads > 0) {  // every picture should arrive
        state.counters["failed"] = perItem(static_cast<std::size_t>(tally.failedDownloads));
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
