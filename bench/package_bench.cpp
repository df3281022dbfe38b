// Cost of the data package: building one record from a whole item page (no network), the same
// item's whole run on a loopback server with and without the package, and rewriting a combined
// package as it grows.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target package_bench && ./build/release/bin/package_bench
//
// Build it in Release only; the figures of a Debug or sanitizer build mean nothing.

#include <benchmark/benchmark.h>

#include <string>

#include "foundation/clock.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "harvest/item_page_state.h"
#include "harvest/item_page_worker.h"
#include "harvest/package_export.h"
#include "jobs/line_io.h"
#include "package/combined_package.h"
#include "package/csv_record.h"
#include "package/hyperlink_removal.h"
#include "package/item_record.h"
#include "package/package_file.h"
#include "sites/picture_rules.h"
#include "support/bench_fixtures.h"
#include "support/bench_line.h"
#include "support/linked_texts.h"
#include "support/loopback_site.h"
#include "support/sample_page.h"

namespace {

using lansong::ScratchFolder;
using lansong::SilentHost;
using lansong::Text;

const Text& page() {
    static const Text text = lansong::replaceText(lansong::samplePage(), ")", "\"");
    return text;
}

// --- one record, no network -------------------------------------------------------------------

lansong::ItemRecordHooks offlineHooks(const Text& description) {
    lansong::ItemRecordHooks hooks;
    hooks.showStatus = [](const Text&) {};
    hooks.takeDescription = [&description] { return lansong::stripHyperlinks(description); };
    hooks.fetch = [](const Text&) { return lansong::Bytes(); };
    hooks.storePicture = [](const Text&, const Text&) {};
    hooks.now = [] { return lansong::DateTime{2014, 3, 5, 8, 7, 9}; };
    return hooks;
}

void buildRecord(benchmark::State& state) {
    const Text description = lansong::sampleDescription("https://img.alicdn.com");
    const Text address = "https://item.taobao.com/item.htm?id=612345678901";
    const Text itemId = "612345678901";
    const lansong::ItemRecordHooks hooks = offlineHooks(description);
    std::size_t recordBytes = 0;
    for (auto _ : state) {
        const Text record =
            lansong::csvRecord(lansong::buildItemRecord({page(), address, itemId}, hooks));
        recordBytes = record.size();
        benchmark::DoNotOptimize(record.data());
    }
    state.counters["recordKB"] = static_cast<double>(recordBytes) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page().size()));
}
BENCHMARK(buildRecord)->Unit(benchmark::kMillisecond);

// Reference from the item's own work: the address harvest over the same page.
void harvestAddresses(benchmark::State& state) {
    for (auto _ : state) {
        const lansong::TextList matches =
            lansong::harvestMatches(page(), lansong::addressPattern());
        benchmark::DoNotOptimize(matches.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page().size()));
}
BENCHMARK(harvestAddresses)->Unit(benchmark::kMillisecond);

// --- a whole item on a loopback server ----------------------------------------------------------

// The site serves the page, its description and a 30 KB body for every picture.
void itemOnLoopback(benchmark::State& state) {
    static lansong::LoopbackSite site(30 * 1024);
    const bool exporting = state.range(0) != 0;
    lansong::HttpClient http;
    // Left out so that these figures compare with those of earlier runs, made without them.
    lansong::JobOptions options;
    options.otherPictures = false;
    options.sortedSaving = false;
    options.package = exporting;
    lansong::BenchLine bench(site.itemAddress(), options);
    lansong::CombinedPackage combinedPackage;
    for (auto _ : state) {
        state.PauseTiming();
        {
            ScratchFolder folder;  // every picture is fetched anew
            bench.inFolder(folder.text());
            lansong::FoundationIo io(http, bench.report, bench.job);
            io.workBelow(folder.text());
            if (!lansong::createFolder(folder.text() + "\\job"))
                state.SkipWithError("no job folder");
            combinedPackage.clear();
            lansong::LineContext line = bench.context(io);
            state.ResumeTiming();
            lansong::itemPageWorker(line, combinedPackage);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["newFiles"] =
        static_cast<double>(bench.tally.newFiles) / static_cast<double>(state.iterations());
}
BENCHMARK(itemOnLoopback)
    ->ArgName("package")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- rewriting the combined package ------------------------------------------------------------

const Text& sampleRecord() {
    static const Text description = lansong::sampleDescription("https://img.alicdn.com");
    static const Text record = lansong::csvRecord(lansong::buildItemRecord(
        {page(), "https://item.taobao.com/item.htm?id=612345678901", "612345678901"},
        offlineHooks(description)));
    return record;
}

// A job folder in a scratch folder and the program's own I/O to write the package there.
struct PackageDisk {
    ScratchFolder folder;
    lansong::HttpClient http;
    lansong::JobReport report;
    lansong::DownloadJob job;
    lansong::FoundationIo io{http, report, job};
    bool ready = lansong::createFolder(folder.text() + "\\job");
    Text path = folder.text() + "\\job\\package.csv";
};

// One whole write of the combined package of N records: the cost of each paced write.
void rewriteCombinedPackage(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    PackageDisk disk;
    if (!disk.ready) state.SkipWithError("no job folder");
    lansong::LineIo& io = disk.io;
    const Text& path = disk.path;
    const Text& record = sampleRecord();
    lansong::CombinedPackage package;
    // Only flush writes here: nothing is ever due by itself after the first record.
    package.setPacing({std::chrono::hours(1), 0});
    for (int i = 0; i < records; ++i) {
        if (!package.add(io, record, path).succeeded()) state.SkipWithError("cannot write");
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!package.add(io, record, path).succeeded()) state.SkipWithError("cannot write");
        state.ResumeTiming();
        if (!package.flush(io).succeeded()) state.SkipWithError("cannot write");
    }
    const auto fileBytes =
        static_cast<std::int64_t>(lansong::packageHeader().size() + 2 +
                                  static_cast<std::size_t>(records) * (record.size() + 2));
    state.counters["fileMB"] = static_cast<double>(fileBytes) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fileBytes);
}
BENCHMARK(rewriteCombinedPackage)
    ->ArgName("records")
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

// A whole job's combined package: N items, one every 100 ms of a simulated clock, with the
// pacing the program uses, then the job's end. Reports the bytes written against the final file
// (under 3x is the goal; a rewrite after every item writes about N/2 times the file).
void combinedPackageOverAJob(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    PackageDisk disk;
    if (!disk.ready) state.SkipWithError("no job folder");
    lansong::LineIo& io = disk.io;
    const Text& path = disk.path;
    const Text& record = sampleRecord();
    double ratio = 0;
    for (auto _ : state) {
        lansong::CombinedPackage package;
        auto simulated = lansong::CombinedPackage::Instant{};
        package.setPacing(lansong::CombinedPackage::Pacing{}, [&simulated] { return simulated; });
        for (int i = 0; i < records; ++i) {
            simulated += std::chrono::milliseconds(100);
            if (!package.add(io, record, path).succeeded()) state.SkipWithError("cannot write");
        }
        if (!package.flush(io).succeeded()) state.SkipWithError("cannot write");
        const std::size_t finalBytes = lansong::packageHeader().size() + 2 +
                                       static_cast<std::size_t>(records) * (record.size() + 2);
        ratio = static_cast<double>(package.bytesWritten()) / static_cast<double>(finalBytes);
    }
    state.counters["writtenPerFinal"] = ratio;
}
BENCHMARK(combinedPackageOverAJob)
    ->ArgName("records")
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same without the file: what the export itself does to the bytes (the record put in front,
// the content built), apart from the file system.
void buildCombinedContent(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const Text& record = sampleRecord();
    Text combined;
    for (int i = 1; i < records; ++i) combined += record + "\r\n";
    std::size_t contentBytes = 0;
    for (auto _ : state) {
        combined.insert(0, record + "\r\n");
        const lansong::Bytes content = lansong::packageFileContent(combined);
        contentBytes = content.size();
        benchmark::DoNotOptimize(content.data());
        state.PauseTiming();
        combined.erase(0, record.size() + 2);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(contentBytes));
}
BENCHMARK(buildCombinedContent)
    ->ArgName("records")
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

// Baseline: the same bytes written whole by the file layer, with nothing built.
void writeSameBytes(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    ScratchFolder folder;
    Text all;
    for (int i = 0; i < records; ++i) all += sampleRecord() + "\r\n";
    const lansong::Bytes content = lansong::packageFileContent(all);
    const Text path = folder.text() + "\\package.csv";
    for (auto _ : state) {
        if (!lansong::writeFile(path, content)) state.SkipWithError("cannot write");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(content.size()));
}
BENCHMARK(writeSameBytes)->ArgName("records")->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
