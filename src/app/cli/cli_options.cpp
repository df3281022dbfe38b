#include "app/cli/cli_options.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace lansong::cli {
namespace {

// What an option does with itself and its value; returns why the value is refused, or "".
using ApplyOption = std::string (*)(CliOptions& options, const std::string& value);

struct OptionRow {
    const char* longName;   // without the dashes; null for a short-only option
    char shortName;         // 0 for a long-only option
    const char* valueName;  // the value's name in the help; null when the option takes none
    const char* help;       // null: the option shares the help line of the row above
    ApplyOption apply;
};

template <OptionFlag flag, bool wanted>
std::string set(CliOptions& options, const std::string&) {
    setOption(options.job, flag, wanted);
    options.jobFlagsGiven = true;
    return {};
}

template <bool CliOptions::*field>
std::string turnOn(CliOptions& options, const std::string&) {
    options.*field = true;
    return {};
}

// For a number option: {"name", 0, "N", "help", number<&CliOptions::field, 0, 10>}.
template <auto field, int low, int high>
std::string number(CliOptions& options, const std::string& value) {
    if (parseNumberInRange(value, low, high, options.*field)) return {};
    return "needs a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

std::string addInputFile(CliOptions& options, const std::string& value) {
    options.inputFiles.push_back(value);
    return {};
}

constexpr int kMostRetries = 10;
constexpr double kLongestWait = 3600;

std::string setRetries(CliOptions& options, const std::string& value) {
    int retries = 0;
    if (!parseNumberInRange(value, 0, kMostRetries, retries)) {
        return "needs a whole number from 0 to " + std::to_string(kMostRetries) + ", not '" +
               value + "'";
    }
    options.retries = retries;
    return {};
}

std::string setParallel(CliOptions& options, const std::string& value) {
    int parallel = 0;
    if (!parseNumberInRange(value, 1, kMostParallel, parallel)) {
        return "needs a whole number from 1 to " + std::to_string(kMostParallel) + ", not '" +
               value + "'";
    }
    options.parallel = parallel;
    return {};
}

// Seconds, a decimal fraction allowed, from 0 to an hour; nullopt for anything else.
std::optional<double> secondsOf(const std::string& value) {
    if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double seconds = std::strtod(value.c_str(), &end);
    if (end != value.c_str() + value.size() || !std::isfinite(seconds) || seconds > kLongestWait) {
        return std::nullopt;
    }
    return seconds;
}

// Seconds from 0 to an hour, a decimal fraction allowed ("0.5").
std::string setWait(CliOptions& options, const std::string& value) {
    const std::optional<double> seconds = secondsOf(value);
    if (!seconds) return "needs seconds from 0 to 3600, not '" + value + "'";
    options.waitSeconds = *seconds;
    return {};
}

// "2" or "1-3" (a random pause between the two), "0" for none.
std::string setPageWait(CliOptions& options, const std::string& value) {
    const std::size_t dash = value.find('-');
    const std::optional<double> least = secondsOf(value.substr(0, dash));
    const std::optional<double> most =
        dash == std::string::npos ? least : secondsOf(value.substr(dash + 1));
    if (!least || !most || *most < *least) {
        return "needs seconds MIN or MIN-MAX from 0 to 3600, not '" + value + "'";
    }
    options.pageWaitLeast = *least;
    options.pageWaitMost = *most;
    return {};
}

// For an option whose value is kept as given: {"name", 0, "FILE", "help", store<&CliOptions::f>}.
template <auto field>
std::string store(CliOptions& options, const std::string& value) {
    options.*field = value;
    return {};
}

// Every option of lansong-cli, in the order of --help; --help folds long help texts. A new option
// is one row here (and its field in CliOptions); the parser, --help and the manual page generated
// from it follow.
const std::vector<OptionRow>& optionTable() {
    using F = OptionFlag;
    // clang-format off
    static const std::vector<OptionRow> table = {
        {nullptr, 'i', "FILE", "read more lines from FILE (- for standard input)", addInputFile},
        {"save", 'o', "DIR", "save folder (default: the current directory)", store<&CliOptions::saveFolder>},
        {"main", 0, nullptr, "main and property pictures (on)", set<F::main, true>},
        {"no-main", 0, nullptr, nullptr, set<F::main, false>},
        {"detail", 0, nullptr, "description pictures (on)", set<F::detail, true>},
        {"no-detail", 0, nullptr, nullptr, set<F::detail, false>},
        {"other", 0, nullptr, "pictures named by style sheets (on)", set<F::other, true>},
        {"no-other", 0, nullptr, nullptr, set<F::other, false>},
        {"sorted", 0, nullptr, "one folder per item, numbered names (on)", set<F::sorted, true>},
        {"no-sorted", 0, nullptr, nullptr, set<F::sorted, false>},
        {"package", 0, nullptr, "write a data package (on)", set<F::package, true>},
        {"no-package", 0, nullptr, nullptr, set<F::package, false>},
        {"separate", 0, nullptr, "one package per item, or one per job (combined)", set<F::separate, true>},
        {"combined", 0, nullptr, nullptr, set<F::separate, false>},
        {"strip-links", 0, nullptr, "remove links from descriptions (on)", set<F::stripLinks, true>},
        {"no-strip-links", 0, nullptr, nullptr, set<F::stripLinks, false>},
        {"video", 0, nullptr, "the item's videos, with its main pictures (on)", set<F::video, true>},
        {"no-video", 0, nullptr, nullptr, set<F::video, false>},
        {"continue", 0, "DIR", "run the job of the job folder DIR again where it stopped, with its own lines and options; what it finished is not fetched again", store<&CliOptions::continueFolder>},
        {"cookies", 0, "FILE", "send the cookies of FILE (Netscape cookies.txt) to their sites", store<&CliOptions::cookieFile>},
        {"cookies-from-browser", 0, "BROWSER[:PROFILE]", "send the cookies of the browser's login (firefox, chromium, chrome or edge; PROFILE a profile's name or folder, default the browser's default profile)", store<&CliOptions::cookiesFromBrowser>},
        {"ca-file", 0, "FILE", "trust the certificates of FILE (PEM) for https in place of the system's", store<&CliOptions::caFile>},
        {"wait", 0, "SECONDS", "wait between two requests to one host (default 0)", setWait},
        {"page-wait", 0, "MIN[-MAX]", "seconds between two pages of the shop sites' page hosts, random from MIN to MAX (default 1-3, 0 for none); their pictures come at full speed", setPageWait},
        {"keep-going", 0, nullptr, "go on past a login or verification page instead of stopping the job at it", turnOn<&CliOptions::keepGoing>},
        {"user-agent", 0, "STRING", "the User-Agent the requests send; 'browser' with --cookies-from-browser sends that browser's own", store<&CliOptions::userAgent>},
        {"retries", 0, "N", "try a connection failure, time-out or HTTP 408, 429, 500, 502, 503, 504 again up to N times (default 2, 0 = never)", setRetries},
        {"parallel", 0, "N", "transfers at once (default 16, 1 = one at a time, from 1 to 64); what the job saves, prints and counts is the same for every N", setParallel},
        {"quiet", 'q', nullptr, "print no status lines (failures still go to standard error)", turnOn<&CliOptions::quiet>},
        {"help", 'h', nullptr, "show this help", turnOn<&CliOptions::help>},
        {"version", 'V', nullptr, "show the version", turnOn<&CliOptions::version>},
    };
    // clang-format on
    return table;
}

// getopt_long returns this plus the row's index for a long option, apart from the short letters.
constexpr int kLongCode = 0x100;

std::string nameOf(const OptionRow& row, bool asLong) {
    return asLong ? std::string("--") + row.longName : std::string("-") + row.shortName;
}

// "-o, --save=DIR" or "    --main" (long names line up), as --help shows an option.
std::string labelOf(const OptionRow& row) {
    std::string label = row.shortName != 0 ? nameOf(row, false) : "  ";
    if (row.longName != nullptr) label += (row.shortName != 0 ? ", " : "  ") + nameOf(row, true);
    if (row.valueName != nullptr) {
        label += (row.longName != nullptr ? "=" : " ") + std::string(row.valueName);
    }
    return label;
}

std::string refusedLongOption(const std::string& given) {
    // Abbreviations are taken when they fit one option only.
    const std::string name = given.substr(2, given.find('=') - 2);
    std::string candidates;
    for (const OptionRow& row : optionTable()) {
        if (row.longName != nullptr && std::string(row.longName).rfind(name, 0) == 0) {
            candidates += ' ' + nameOf(row, true);
        }
    }
    if (!name.empty() && candidates.find(' ', 1) != std::string::npos) {
        return "option --" + name + " is ambiguous:" + candidates;
    }
    return "unknown option " + given;
}

// `text` folded at spaces into lines of at most `width` bytes, each after `indent` spaces but
// the first. A short remark in brackets, such as "(default 0)", is not split.
std::string folded(const std::string& text, std::size_t width, std::size_t indent) {
    constexpr std::size_t kShortRemark = 24;
    std::string result;
    std::size_t lineLength = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (text[start] == '(') {
            const std::size_t close = text.find(')', start);
            if (close != std::string::npos && close - start < kShortRemark) {
                end = text.find(' ', close);
            }
        }
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            result += '\n' + std::string(indent, ' ');
            lineLength = 0;
        } else if (lineLength > 0) {
            result += ' ';
            ++lineLength;
        }
        result += word;
        lineLength += word.size();
        start = end + 1;
    }
    return result;
}

}  // namespace

std::string usageText() {
    // Each platform's transport finds its proxy its own way.
#ifdef _WIN32
    const std::string proxyNote =
        "Proxies: the system's proxy settings apply (its automatic configuration, else\n"
        "those of netsh winhttp); http_proxy, https_proxy and no_proxy are not read.\n"
        "\n"
        "Certificates: https trusts the system's store, or with --ca-file the first\n"
        "certificate of FILE alone; CURL_CA_BUNDLE and SSL_CERT_FILE are not read.\n"
        "\n";
#else
    const std::string proxyNote =
        "Proxies: the variables http_proxy, https_proxy, all_proxy and no_proxy apply\n"
        "(HTTP_PROXY in capitals is ignored for http addresses).\n"
        "\n"
        "Certificates: https trusts the system's bundle, or in its place the file that\n"
        "--ca-file names, else CURL_CA_BUNDLE, else SSL_CERT_FILE, as curl does; the\n"
        "system's certificate folder is trusted too.\n"
        "\n";
#endif
    constexpr std::size_t kHelpColumn = 32;
    constexpr std::size_t kWidth = 80;
    std::string options;
    std::string label;
    const char* help = nullptr;
    const auto flush = [&] {
        if (help == nullptr) return;
        options += "  " + label;
        options += label.size() + 2 < kHelpColumn - 1
                       ? std::string(kHelpColumn - 2 - label.size(), ' ')
                       : '\n' + std::string(kHelpColumn, ' ');
        options += folded(help, kWidth - kHelpColumn, kHelpColumn) + '\n';
    };
    for (const OptionRow& row : optionTable()) {
        if (row.help == nullptr) {
            label += ", " + nameOf(row, row.longName != nullptr);
            continue;
        }
        flush();
        label = labelOf(row);
        help = row.help;
    }
    flush();
    return "Usage: lansong-cli [OPTION]... [LINE]...\n"
           "  or:  lansong-cli --continue=DIR [OPTION]...\n"
           "Downloads the pictures of item pages, picture addresses and data package files,\n"
           "one line at a time, into a new job folder under the save folder.\n"
           "\n" +
           options +
           "\n"
           "The option flags apply in the order given, as the window's check boxes do:\n"
           "--no-sorted also turns the package off, --package also turns --detail on,\n"
           "--no-detail also turns the package and link removal off.\n"
           "\n"
           "Each address, file or line that fails is named with its reason on standard\n"
           "error as it happens.\n"
           "\n" +
           proxyNote +
           "Each job keeps its record in the hidden file .lansong-job of its job folder.\n"
           "--continue takes the latest unfinished job there and runs its failed and\n"
           "unfinished lines again; beside it only --cookies, --cookies-from-browser,\n"
           "--ca-file, --wait, --retries, --parallel and -q are allowed.\n"
           "\n"
           "Exit status: 0 when every line and download succeeded, 1 when a line or a\n"
           "download failed, 2 when the job did not start.\n";
}

bool parseNumberInRange(const std::string& text, int low, int high, int& number) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text[0] == '-' || error != std::errc() || stop != end) return false;
    if (value < low || value > high) return false;
    number = value;
    return true;
}

ParseResult parseCommandLine(const std::vector<std::string>& arguments) {
    const std::vector<OptionRow>& table = optionTable();
    // "-": lines come back in order as code 1, whatever POSIXLY_CORRECT says; ":": a missing
    // value is told apart from an unknown option, and getopt prints nothing itself.
    std::string shortOptions = "-:";
    std::vector<option> longOptions;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const OptionRow& row = table[i];
        if (row.shortName != 0) {
            shortOptions += row.shortName;
            if (row.valueName != nullptr) shortOptions += ':';
        }
        if (row.longName != nullptr) {
            longOptions.push_back({row.longName,
                                   row.valueName != nullptr ? required_argument : no_argument,
                                   nullptr, kLongCode + static_cast<int>(i)});
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    std::vector<std::string> words = {"lansong-cli"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    // The option of a code getopt_long returned, as the user named it: "-o" or "--save".
    const auto nameOfCode = [&table](int code) {
        if (code >= kLongCode) {
            return nameOf(table.at(static_cast<std::size_t>(code - kLongCode)), true);
        }
        return "-" + std::string(1, static_cast<char>(code));
    };
    const auto rowOfCode = [&table](int code) -> const OptionRow& {
        if (code >= kLongCode) return table.at(static_cast<std::size_t>(code - kLongCode));
        for (const OptionRow& row : table) {
            if (row.shortName == code) return row;
        }
        return table.front();  // getopt returns only the letters it was given
    };

    ParseResult result;
    CliOptions& options = result.options;
    optind = 0;  // glibc starts a fresh scan
    opterr = 0;
    for (;;) {
        const int code =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1) break;
        if (code == 1) {
            options.lines.emplace_back(optarg);
            continue;
        }
        // MinGW's getopt_long (BSD's) also answers ':' for a value given to a long option that
        // takes none.
        if (code == ':' && optopt >= kLongCode && rowOfCode(optopt).valueName == nullptr) {
            result.error = "option " + nameOfCode(optopt) + " takes no value";
            return result;
        }
        if (code == ':') {
            result.error = "option " + nameOfCode(optopt) + " needs a value";
            return result;
        }
        if (code == '?') {
            if (optopt >= kLongCode) {
                result.error = "option " + nameOfCode(optopt) + " takes no value";
            } else if (optopt == 0) {
                result.error = refusedLongOption(argv[optind - 1]);
            } else {
                result.error = "unknown option " + nameOfCode(optopt);
            }
            return result;
        }
        const std::string refused = rowOfCode(code).apply(options, optarg != nullptr ? optarg : "");
        if (!refused.empty()) {
            result.error = "option " + nameOfCode(code) + ' ' + refused;
            return result;
        }
    }
    // Whatever follows "--".
    for (int i = optind; i < argc; ++i) options.lines.emplace_back(argv[i]);
    return result;
}

}  // namespace lansong::cli
