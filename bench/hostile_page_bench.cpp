// Page work against hostile sizes: a description of N links for the hyperlink removal, a page
// of N property pieces for the record, a sku map of N entries. Each runs from 1 MB to 16 MB; the
// time per MB must stay flat as the size doubles (linear work), where a quadratic pass would
// double it each time. The description section runs over 20,000 and 80,000 pictures, with the
// time per picture to watch.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target hostile_page_bench
//   ./build/release/bin/hostile_page_bench
//
// Build it in Release only; the figures of a Debug or sanitizer build mean nothing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "foundation/clock.h"
#include "foundation/numbers.h"
#include "harvest/description_pictures.h"
#include "harvest/item_page_state.h"
#include "jobs/download_job.h"
#include "jobs/line_context.h"
#include "jobs/line_io.h"
#include "package/hyperlink_removal.h"
#include "package/item_record.h"
#include "sites/classic/classic_record.h"
#include "sites/page_shape.h"
#include "support/bench_line.h"

namespace {

using lansong::Text;

constexpr std::int64_t kMegabyte = 1 << 20;

// Pieces numbered from 0 until the text holds `bytes`.
template <typename Piece>
Text repeatedTo(std::int64_t bytes, const Text& head, Piece piece) {
    Text text = head;
    text.reserve(static_cast<std::size_t>(bytes) + 256);
    for (int n = 0; static_cast<std::int64_t>(text.size()) < bytes; ++n) text += piece(n);
    return text;
}

// Seconds of CPU per MB of input (flat when the work is linear), and the input's size.
void reportSize(benchmark::State& state, std::size_t bytes) {
    const double megabytes = static_cast<double>(bytes) / static_cast<double>(kMegabyte);
    state.counters["MB"] = megabytes;
    state.counters["s/MB"] = benchmark::Counter(
        megabytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes));
}

// <a href="http://x/N">t</a>, every link its own tag.
void stripLinksOfADescription(benchmark::State& state) {
    const Text description = repeatedTo(state.range(0) * kMegabyte, "<p>", [](int n) {
        return "<a href=\"http://x/" + lansong::textOfInt(n) + "\">t</a>";
    });
    for (auto _ : state) {
        const Text stripped = lansong::stripHyperlinks(description);
        benchmark::DoNotOptimize(stripped.data());
    }
    reportSize(state, description.size());
}
BENCHMARK(stripLinksOfADescription)
    ->RangeMultiplier(2)
    ->Range(1, 16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

lansong::ItemRecordHooks quietHooks() {
    lansong::ItemRecordHooks hooks;
    hooks.showStatus = [](const Text&) {};
    hooks.takeDescription = [] { return Text(); };
    hooks.fetch = [](const Text&) { return lansong::Bytes(); };
    hooks.storePicture = [](const Text&, const Text&) {};
    hooks.now = [] { return lansong::DateTime{2014, 3, 5, 8, 7, 9}; };
    return hooks;
}

// A whole record from a page of property pieces, each with a name and a property picture.
void recordOfManyProperties(benchmark::State& state) {
    const Text page = repeatedTo(state.range(0) * kMegabyte, "<title>t</title>", [](int n) {
        const Text value = "1627207:" + lansong::textOfInt(n);
        return "<li data-value=\"" + value + "\" title=\"c" + lansong::textOfInt(n) +
               "\"><a style=\"background:url(http://x/" + lansong::textOfInt(n) +
               ".jpg_30x30.jpg\"></a></li>";
    });
    const lansong::ItemRecordHooks hooks = quietHooks();
    const Text address = "https://item.taobao.com/item.htm?id=1";
    const Text itemId = "1";
    for (auto _ : state) {
        const lansong::RecordValues values =
            lansong::buildItemRecord({page, address, itemId}, hooks);
        benchmark::DoNotOptimize(values.data());
    }
    reportSize(state, page.size());
}
BENCHMARK(recordOfManyProperties)
    ->RangeMultiplier(2)
    ->Range(1, 16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void skuListOfAHugeMap(benchmark::State& state) {
    const Text page = repeatedTo(state.range(0) * kMegabyte, "skuMap\":{", [](int n) {
        return ";" + lansong::textOfInt(n) + ";\":{\"price\":\"" + lansong::textOfInt(n) +
               ".00\",\"stock\":" + lansong::textOfInt(n % 97) + "},\"";
    });
    for (auto _ : state) {
        const Text list = lansong::skuListText(page);
        benchmark::DoNotOptimize(list.data());
    }
    reportSize(state, page.size());
}
BENCHMARK(skuListOfAHugeMap)
    ->RangeMultiplier(2)
    ->Range(1, 16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The description section over a description of N pictures (20,000 and 80,000), sorted saving
// on: every picture is fetched and written in memory, and its address is replaced in the
// offline description. The replacements are made in one pass, so the time per picture ("per 1M
// pictures", in seconds) stays flat as the pictures grow fourfold. The same through lansong-cli,
// at --parallel 1 and at the default: bench/description_pictures_scale.sh.
class MemoryIo final : public lansong::LineIo {
public:
    explicit MemoryIo(const Text& description) : description_(description) {}
    lansong::FetchResult fetch(const Text& address) override {
        if (address == "http://d/desc") return {lansong::bytesOfText(description_), {}};
        return {lansong::Bytes(64, 0xFF), {}};
    }
    bool fileExists(const Text&) override { return false; }
    bool createFolder(const Text&) override { return true; }
    lansong::Bytes readFile(const Text&) override { return {}; }
    lansong::FileContent readInputFile(const Text&) override { return {}; }
    bool holdsFiles(const Text&) override { return false; }
    lansong::WriteResult writeFile(const Text&, const lansong::Bytes& content) override {
        benchmark::DoNotOptimize(content.data());
        return {};
    }

private:
    const Text& description_;
};

void descriptionOfManyPictures(benchmark::State& state) {
    Text description = "var desc='<p>";
    for (int n = 0; n < state.range(0); ++n)
        description += "<img src=\"http://x/" + lansong::textOfInt(n) + ".jpg\">";
    description += "</p>';";
    MemoryIo io(description);
    lansong::BenchLine bench(Text(), lansong::JobOptions{});
    lansong::LineContext line = bench.context(io);
    for (auto _ : state) {
        lansong::ItemPageState item;
        item.pageText = "{\"descUrl\":\"http://d/desc\"}";
        item.page = lansong::readItemPage(item.pageText, {Text(), false, false});
        item.itemFolderName = "1_x";
        item.itemFolder = "/tmp/lansong-bench-offline\\1_x\\";
        lansong::runDescriptionPictures(line, item);
        benchmark::DoNotOptimize(item.descriptionText.data());
    }
    state.counters["pictures"] = static_cast<double>(state.range(0));
    state.counters["per 1M pictures"] = benchmark::Counter(
        static_cast<double>(state.range(0)) / 1e6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(descriptionOfManyPictures)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
