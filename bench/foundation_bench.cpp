// Speed of the Text scans over a whole item page, each beside a plain baseline doing the same
// work, so the cost of the character-aware rule shows as the ratio of the two throughputs; and
// the first request of a client whose cookie file holds many cookies of one host; a picture
// behind redirects beside one asked for directly.
//
//   make bench      (Release build into build/release, then runs this program)
//   ./build/release/bin/foundation_bench --benchmark_filter=Split
//   foundation_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Build it in Release only; the figures of a Debug or sanitizer build mean nothing.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/regex_find.h"
#include "foundation/text.h"
#include "support/loopback_site.h"
#include "support/sample_page.h"

namespace {

using lansong::Text;

const Text& page() {
    static const Text text = lansong::samplePage();
    return text;
}

// The page as the harvest sees it, every ")" already a double quote.
const Text& harvestedPage() {
    static const Text text = lansong::replaceText(page(), ")", "\"");
    return text;
}

const Text kNeedleNearEnd = "descUrl\":\"";               // in the closing script
const Text kNeedleMissing = "g_config.dynamicScript(\"";  // a page kind this one is not
const Text kBackslash = "\\";  // only ever the second byte of a Chinese character here
const Text kQuote = "\"";
const Text kPropertyPiece = "<li data-value=\"";

void reportPage(benchmark::State& state, const Text& text) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

// --- find --------------------------------------------------------------------------------------

void findTextNearEnd(benchmark::State& state) {
    int at = 0;
    for (auto _ : state) {
        at = lansong::findText(page(), kNeedleNearEnd);
        benchmark::DoNotOptimize(at);
    }
    state.counters["at%"] = 100.0 * at / static_cast<double>(page().size());
    reportPage(state, page());
}
BENCHMARK(findTextNearEnd);

void memmemNearEnd(benchmark::State& state) {
    const void* hit = nullptr;
    for (auto _ : state) {
        hit = memmem(page().data(), page().size(), kNeedleNearEnd.data(), kNeedleNearEnd.size());
        benchmark::DoNotOptimize(hit);
    }
    state.counters["at%"] = 100.0 *
                            static_cast<double>(static_cast<const char*>(hit) - page().data()) /
                            static_cast<double>(page().size());
    reportPage(state, page());
}
BENCHMARK(memmemNearEnd);

void findTextMissing(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(lansong::findText(page(), kNeedleMissing));
    reportPage(state, page());
}
BENCHMARK(findTextMissing);

void memmemMissing(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            memmem(page().data(), page().size(), kNeedleMissing.data(), kNeedleMissing.size()));
    }
    reportPage(state, page());
}
BENCHMARK(memmemMissing);

// The worst case of the rule: every byte hit is inside a character and must be rejected.
void findTextBackslashInsideCharacters(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(lansong::findText(page(), kBackslash));
    std::size_t falseHits = 0;
    for (char c : page()) falseHits += c == '\\' ? 1 : 0;
    state.counters["falseHits"] = static_cast<double>(falseHits);
    reportPage(state, page());
}
BENCHMARK(findTextBackslashInsideCharacters);

// The same search done the textbook way: step one character at a time and compare at each start.
void characterLoopBackslash(benchmark::State& state) {
    for (auto _ : state) {
        const Text& text = page();
        std::size_t found = std::string::npos;
        for (std::size_t p = 0; p < text.size();) {
            if (text[p] == '\\') {
                found = p;
                break;
            }
            p += static_cast<unsigned char>(text[p]) >= 0x80 ? 2 : 1;
        }
        benchmark::DoNotOptimize(found);
    }
    reportPage(state, page());
}
BENCHMARK(characterLoopBackslash);

// --- split -------------------------------------------------------------------------------------

// Pieces made with string_view::find into owned strings, the same result a Text split gives
// (ignoring the character rule, which never matters for an ASCII separator on this page).
std::vector<std::string> stringViewSplit(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        pieces.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    if (start < text.size()) pieces.emplace_back(text.substr(start));
    return pieces;
}

void splitTextAtQuote(benchmark::State& state) {
    std::size_t count = 0;
    for (auto _ : state) {
        lansong::TextList pieces = lansong::splitText(page(), kQuote);
        count = pieces.size();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = static_cast<double>(count);
    reportPage(state, page());
}
BENCHMARK(splitTextAtQuote);

void stringViewSplitAtQuote(benchmark::State& state) {
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<std::string> pieces = stringViewSplit(page(), kQuote);
        count = pieces.size();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = static_cast<double>(count);
    reportPage(state, page());
}
BENCHMARK(stringViewSplitAtQuote);

// The record builder's split of the page into property pieces.
void splitTextAtPropertyPiece(benchmark::State& state) {
    std::size_t count = 0;
    for (auto _ : state) {
        lansong::TextList pieces = lansong::splitText(harvestedPage(), kPropertyPiece);
        count = pieces.size();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = static_cast<double>(count);
    reportPage(state, harvestedPage());
}
BENCHMARK(splitTextAtPropertyPiece);

void stringViewSplitAtPropertyPiece(benchmark::State& state) {
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<std::string> pieces = stringViewSplit(harvestedPage(), kPropertyPiece);
        count = pieces.size();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = static_cast<double>(count);
    reportPage(state, harvestedPage());
}
BENCHMARK(stringViewSplitAtPropertyPiece);

// --- replace -----------------------------------------------------------------------------------

// What the harvest does to every page it fetches.
void replaceTextParenthesis(benchmark::State& state) {
    for (auto _ : state) {
        Text replaced = lansong::replaceText(page(), ")", "\"");
        benchmark::DoNotOptimize(replaced);
    }
    std::size_t count = 0;
    for (char c : page()) count += c == ')' ? 1 : 0;
    state.counters["replaced"] = static_cast<double>(count);
    reportPage(state, page());
}
BENCHMARK(replaceTextParenthesis);

void stringReplaceLoopParenthesis(benchmark::State& state) {
    const std::string needle = ")";
    const std::string replacement = "\"";
    for (auto _ : state) {
        std::string replaced = page();
        for (std::size_t at = replaced.find(needle); at != std::string::npos;
             at = replaced.find(needle, at + replacement.size())) {
            replaced.replace(at, needle.size(), replacement);
        }
        benchmark::DoNotOptimize(replaced);
    }
    reportPage(state, page());
}
BENCHMARK(stringReplaceLoopParenthesis);

// --- regular expression ------------------------------------------------------------------------

void regexFindAllAddresses(benchmark::State& state) {
    const Text pattern = "http(.*?)\"";
    std::size_t count = 0;
    for (auto _ : state) {
        lansong::TextList matches = lansong::regexFindAll(pattern, harvestedPage());
        count = matches.size();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(count);
    reportPage(state, harvestedPage());
}
BENCHMARK(regexFindAllAddresses)->Unit(benchmark::kMillisecond);

}  // namespace

// A client made with a cookies.txt of N cookies for the site's host, and its first request: the
// wait a job with a large cookie file has before anything is fetched.
void firstRequestWithManyCookies(benchmark::State& state) {
    static const lansong::LoopbackSite site(1024);
    const std::string file = "/tmp/lansong-bench-cookies-" + std::to_string(::getpid()) + ".txt";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < state.range(0); ++i) {
            out << "127.0.0.1\tFALSE\t/p" << i << "/\tFALSE\t0\tcookie" << i << "\tvalue" << i
                << '\n';
        }
    }
    lansong::HttpClientOptions options;
    options.cookieFile = file;
    for (auto _ : state) {
        lansong::HttpClient client(options);
        benchmark::DoNotOptimize(client.fetch(site.base() + "/p1/a.jpg"));
    }
    std::remove(file.c_str());
}
BENCHMARK(firstRequestWithManyCookies)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// A picture asked for at its address (0) or behind that many redirects, by a client without
// cookies and one that checks each redirect for a wall, as the front ends' do.
void pictureBehindRedirects(benchmark::State& state, bool checksWalls) {
    static const lansong::LoopbackSite site(20 * 1024);
    lansong::HttpClientOptions options;
    if (checksWalls) {
        options.walls.redirect = [](const std::string&) { return lansong::Wall::none; };
    }
    lansong::HttpClient client(options);
    std::string path = "/p/a.jpg";
    for (int i = 0; i < state.range(0); ++i) path = "/moved" + path;
    const std::string address = site.base() + path;
    for (auto _ : state) {
        const lansong::HttpResponse response = client.fetch(address);
        if (!response.succeeded()) state.SkipWithError("the picture did not arrive");
        benchmark::DoNotOptimize(response.body.data());
    }
}
BENCHMARK_CAPTURE(pictureBehindRedirects, plain, false)->Arg(0)->Arg(1)->Arg(3);
BENCHMARK_CAPTURE(pictureBehindRedirects, walls, true)->Arg(0)->Arg(1)->Arg(3);

BENCHMARK_MAIN();
