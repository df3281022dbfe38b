#include "app/cli/cli_options.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "model/option_interlocks.h"

namespace lansong::cli {
namespace {

const std::map<std::string, OptionClick>& flagTable() {
    static const std::map<std::string, OptionClick> table = {
        {"--main", {Control::mainImagesOption, true}},
        {"--no-main", {Control::mainImagesOption, false}},
        {"--detail", {Control::detailImagesOption, true}},
        {"--no-detail", {Control::detailImagesOption, false}},
        {"--other", {Control::otherImagesOption, true}},
        {"--no-other", {Control::otherImagesOption, false}},
        {"--sorted", {Control::sortedSaveOption, true}},
        {"--no-sorted", {Control::sortedSaveOption, false}},
        {"--package", {Control::packageExportOption, true}},
        {"--no-package", {Control::packageExportOption, false}},
        {"--strip-links", {Control::stripLinksOption, true}},
        {"--no-strip-links", {Control::stripLinksOption, false}},
        {"--separate", {Control::separatePackageChoice, true}},
        {"--combined", {Control::combinedPackageChoice, true}},
    };
    return table;
}

// A whole number from 0 to `most`, written in decimal digits only.
std::optional<int> countOf(const std::string& value, int most) {
    if (value.empty() || value.size() > 4 ||
        value.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int count = std::stoi(value);
    return count <= most ? std::optional<int>(count) : std::nullopt;
}

// Seconds from 0 to `most`, a decimal fraction allowed ("0.5").
std::optional<double> secondsOf(const std::string& value, double most) {
    if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double seconds = std::strtod(value.c_str(), &end);
    if (end != value.c_str() + value.size() || !std::isfinite(seconds) || seconds > most) {
        return std::nullopt;
    }
    return seconds;
}

constexpr int kMostRetries = 10;
constexpr double kLongestWait = 3600;

}  // namespace

const char* usageText() {
    return "Usage: lansong-cli [OPTION]... [LINE]...\n"
           "Downloads the pictures of item pages, picture addresses and data package files,\n"
           "one line at a time, into a new job folder under the save folder.\n"
           "\n"
           "  -i FILE            read more lines from FILE (- for standard input)\n"
           "  -o, --save DIR     save folder (default: the current directory)\n"
           "  --main, --no-main            main and property pictures (on)\n"
           "  --detail, --no-detail        description pictures (on)\n"
           "  --other, --no-other          pictures named by style sheets (on)\n"
           "  --sorted, --no-sorted        one folder per item, numbered names (on)\n"
           "  --package, --no-package      write a data package (on)\n"
           "  --separate, --combined       one package per item, or one per job (combined)\n"
           "  --strip-links, --no-strip-links  remove links from descriptions (on)\n"
           "  --parallel N       transfers at once (default 8; 1: one at a time); what the job\n"
           "                     saves, prints and counts is the same for every N\n"
           "  --cookies FILE     send the cookies of FILE (Netscape cookies.txt) to their sites\n"
           "  --wait SECONDS     wait between two requests to one host (default 0)\n"
           "  --retries N        try a connection failure, time-out or HTTP 408, 429, 500,\n"
           "                     502, 503, 504 again up to N times (default 2, 0 = never)\n"
           "  -q                 print no status lines (failures still go to standard error)\n"
           "  --help             show this help\n"
           "  --version          show the version\n"
           "\n"
           "The option flags act as clicks on the window's check boxes, in the order given:\n"
           "--no-sorted also turns the package off, --package also turns --detail on,\n"
           "--no-detail also turns the package and link removal off.\n"
           "\n"
           "Each address, file or line that fails is named with its reason on standard\n"
           "error as it happens. The proxy variables http_proxy, https_proxy and no_proxy\n"
           "apply.\n"
           "\n"
           "Exit status: 0 when every line and download succeeded, 1 when a line or a\n"
           "download failed, 2 when the job did not start.\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    CliOptions& options = result.options;
    bool onlyLines = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyLines || argument.empty() || argument[0] != '-' || argument == "-") {
            options.lines.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyLines = true;
        } else if (argument == "--parallel") {
            if (i + 1 >= arguments.size()) {
                result.error = "option " + argument + " needs a value";
                return result;
            }
            const std::string& value = arguments[++i];
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 1 || n > kMostParallel) {
                result.error = "option --parallel takes a number from 1 to " +
                               std::to_string(kMostParallel) + ", not '" + value + "'";
                return result;
            }
            options.parallel = static_cast<int>(n);
        } else if (argument == "-i" || argument == "-o" || argument == "--save" ||
                   argument == "--retries" || argument == "--wait" || argument == "--cookies") {
            if (i + 1 >= arguments.size()) {
                result.error = "option " + argument + " needs a value";
                return result;
            }
            const std::string& value = arguments[++i];
            if (argument == "-i") {
                options.inputFiles.push_back(value);
            } else if (argument == "--retries") {
                options.retries = countOf(value, kMostRetries);
                if (!options.retries) {
                    result.error = "option --retries needs a whole number from 0 to " +
                                   std::to_string(kMostRetries) + ", not '" + value + "'";
                    return result;
                }
            } else if (argument == "--wait") {
                options.waitSeconds = secondsOf(value, kLongestWait);
                if (!options.waitSeconds) {
                    result.error =
                        "option --wait needs seconds from 0 to 3600, not '" + value + "'";
                    return result;
                }
            } else if (argument == "--cookies") {
                options.cookieFile = value;
            } else {
                options.saveFolder = value;
            }
        } else if (argument == "-q" || argument == "--quiet") {
            options.quiet = true;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (const auto found = flagTable().find(argument); found != flagTable().end()) {
            options.clicks.push_back(found->second);
        } else {
            result.error = "unknown option " + argument;
            return result;
        }
    }
    return result;
}

void applyClicks(MainWindowModel& model, const std::vector<OptionClick>& clicks) {
    for (const OptionClick& click : clicks) {
        if (click.control == Control::separatePackageChoice ||
            click.control == Control::combinedPackageChoice) {
            selectPackageChoice(model, click.control);
        } else if (model.checked(click.control) != click.wanted) {
            clickCheckBox(model, click.control);
        }
    }
}

}  // namespace lansong::cli
