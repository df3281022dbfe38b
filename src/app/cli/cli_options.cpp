#include "app/cli/cli_options.h"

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
           "  -q                 print no status lines\n"
           "  --help             show this help\n"
           "  --version          show the version\n"
           "\n"
           "The option flags act as clicks on the window's check boxes, in the order given:\n"
           "--no-sorted also turns the package off, --package also turns --detail on,\n"
           "--no-detail also turns the package and link removal off.\n"
           "\n"
           "Exit status: 0 when every download succeeded, 1 when some failed,\n"
           "2 when the job did not start.\n";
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
        } else if (argument == "-i" || argument == "-o" || argument == "--save") {
            if (i + 1 >= arguments.size()) {
                result.error = "option " + argument + " needs a value";
                return result;
            }
            const std::string& value = arguments[++i];
            if (argument == "-i") {
                options.inputFiles.push_back(value);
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
