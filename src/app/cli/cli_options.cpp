// lansong-cli's option table and its parsing through getopt_long, with the help and version
// texts in both languages (see cli_options.h).
#include "app/cli/cli_options.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "app/cli/progress_line.h"

namespace lansong::cli {
namespace {

// Why an option's value is refused: what it must be.
struct Refusal {
    enum class Kind { none, wholeNumber, seconds, secondsRange } kind = Kind::none;
    int low = 0;
    int high = 0;
};

// What an option does with itself and its value; says why the value is refused, if it is.
using ApplyOption = Refusal (*)(CliOptions& options, const std::string& value);

struct OptionRow {
    const char* longName;   // without the dashes; null for a short-only option
    char shortName;         // 0 for a long-only option
    const char* valueName;  // the value's name in the help; null when the option takes none
    const char* help;       // null: the option shares the help line of the row above
    const char* chineseHelp;
    ApplyOption apply;
};

template <OptionFlag flag, bool wanted>
Refusal set(CliOptions& options, const std::string&) {
    setOption(options.job, flag, wanted);
    options.jobFlagsGiven = true;
    return {};
}

template <bool CliOptions::*field>
Refusal turnOn(CliOptions& options, const std::string&) {
    options.*field = true;
    return {};
}

// For a number option kept as it is given: {"name", 0, "N", …, number<&CliOptions::field, 1, 64>}.
template <auto field, int low, int high>
Refusal number(CliOptions& options, const std::string& value) {
    int parsed = 0;
    if (!parseNumberInRange(value, low, high, parsed)) {
        return {Refusal::Kind::wholeNumber, low, high};
    }
    options.*field = parsed;
    return {};
}

Refusal addInputFile(CliOptions& options, const std::string& value) {
    options.inputFiles.push_back(value);
    return {};
}

constexpr int kMostRetries = 10;
constexpr int kLongestWait = 3600;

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
Refusal setWait(CliOptions& options, const std::string& value) {
    const std::optional<double> seconds = secondsOf(value);
    if (!seconds) return {Refusal::Kind::seconds, 0, kLongestWait};
    options.waitSeconds = *seconds;
    return {};
}

// "2" or "1-3" (a random pause between the two), "0" for none.
Refusal setPageWait(CliOptions& options, const std::string& value) {
    const std::size_t dash = value.find('-');
    const std::optional<double> least = secondsOf(value.substr(0, dash));
    const std::optional<double> most =
        dash == std::string::npos ? least : secondsOf(value.substr(dash + 1));
    if (!least || !most || *most < *least) return {Refusal::Kind::secondsRange, 0, kLongestWait};
    options.pageWaitLeast = *least;
    options.pageWaitMost = *most;
    return {};
}

// For an option whose value is kept as given: {"name", 0, "FILE", …, store<&CliOptions::f>}.
template <auto field>
Refusal store(CliOptions& options, const std::string& value) {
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
        {nullptr, 'i', "FILE", "read more lines from FILE (- for standard input)", "从 FILE 读取更多地址（- 为标准输入）", addInputFile},
        {"save", 'o', "DIR", "save folder (default: the current directory)", "保存位置（默认：当前文件夹）", store<&CliOptions::saveFolder>},
        {"main", 0, nullptr, "main and property pictures (on)", "主图及属性图（开）", set<F::main, true>},
        {"no-main", 0, nullptr, nullptr, nullptr, set<F::main, false>},
        {"detail", 0, nullptr, "description pictures (on)", "细节图，即宝贝描述中的图片（开）", set<F::detail, true>},
        {"no-detail", 0, nullptr, nullptr, nullptr, set<F::detail, false>},
        {"other", 0, nullptr, "pictures named by style sheets (on)", "样式表中的其他图片（开）", set<F::other, true>},
        {"no-other", 0, nullptr, nullptr, nullptr, set<F::other, false>},
        {"sorted", 0, nullptr, "one folder per item, numbered names (on)", "智能分类保存：每个宝贝一个文件夹，图片按序号命名（开）", set<F::sorted, true>},
        {"no-sorted", 0, nullptr, nullptr, nullptr, set<F::sorted, false>},
        {"package", 0, nullptr, "write a data package (on)", "导出CSV数据包（开）", set<F::package, true>},
        {"no-package", 0, nullptr, nullptr, nullptr, set<F::package, false>},
        {"separate", 0, nullptr, "one package per item, or one per job (combined)", "每个宝贝一个数据包（独立包），或整个任务一个（复合包，默认）", set<F::separate, true>},
        {"combined", 0, nullptr, nullptr, nullptr, set<F::separate, false>},
        {"strip-links", 0, nullptr, "remove links from descriptions (on)", "删除数据包描述中的超链接（开）", set<F::stripLinks, true>},
        {"no-strip-links", 0, nullptr, nullptr, nullptr, set<F::stripLinks, false>},
        {"video", 0, nullptr, "the item's videos, with its main pictures (on)", "宝贝的视频，随主图一起下载（开）", set<F::video, true>},
        {"no-video", 0, nullptr, nullptr, nullptr, set<F::video, false>},
        {"continue", 0, "DIR", "run the job of the job folder DIR again where it stopped, with its own lines and options; what it finished is not fetched again", "在任务文件夹 DIR 中从停下的地方继续它的任务，沿用任务自己的地址和选项；已完成的不再下载", store<&CliOptions::continueFolder>},
        {"cookies", 0, "FILE", "send the cookies of FILE (Netscape cookies.txt) to their sites", "把 FILE（Netscape 格式的 cookies.txt）中的 Cookie 发给各自的网站", store<&CliOptions::cookieFile>},
        {"cookies-from-browser", 0, "BROWSER[:PROFILE]", "send the cookies of the browser's login (firefox, chromium, chrome, edge, 360se, 360chrome, qqbrowser or sogou; PROFILE a profile's name or folder, default the browser's default profile)", "发送浏览器登录信息中的 Cookie（firefox、chromium、chrome、edge、360se（360安全浏览器）、360chrome（360极速浏览器）、qqbrowser（QQ浏览器）或 sogou（搜狗浏览器）；PROFILE 为配置文件的名字或文件夹，默认为浏览器的默认配置文件）", store<&CliOptions::cookiesFromBrowser>},
        {"list-browsers", 0, nullptr, "list the browsers --cookies-from-browser can read here, each followed by the profiles found, one BROWSER[:PROFILE] a line", "列出 --cookies-from-browser 在本机可以读取的浏览器，各自后面是找到的配置文件，每行一个 BROWSER[:PROFILE]", turnOn<&CliOptions::listBrowsers>},
        {"ca-file", 0, "FILE", "trust the certificates of FILE (PEM) for https in place of the system's", "https 信任 FILE（PEM 格式）中的证书，代替系统的证书", store<&CliOptions::caFile>},
        {"wait", 0, "SECONDS", "wait between two requests to one host (default 0)", "同一网站的两次请求之间至少等待的秒数（默认 0）", setWait},
        {"page-wait", 0, "MIN[-MAX]", "seconds between two pages of the shop sites' page hosts, random from MIN to MAX (default 1-3, 0 for none); their pictures come at full speed", "购物网站的页面主机上两个页面之间等待的秒数，在 MIN 到 MAX 之间随机（默认 1-3，0 为不等待）；图片照常全速下载", setPageWait},
        {"keep-going", 0, nullptr, "go on past a login or verification page instead of stopping the job at it, and without a browser login whose cookies cannot be read", "遇到登录或验证页面时继续下去，而不是在那里停下任务；浏览器的 Cookie 无法读取时不用它们照常下载", turnOn<&CliOptions::keepGoing>},
        {"user-agent", 0, "STRING", "the User-Agent the requests send; 'browser' with --cookies-from-browser sends that browser's own", "请求发送的 User-Agent；与 --cookies-from-browser 同用时，“browser”发送那个浏览器自己的", store<&CliOptions::userAgent>},
        {"retries", 0, "N", "try a connection failure, time-out or HTTP 408, 429, 500, 502, 503, 504 again up to N times (default 2, 0 = never)", "连接失败、超时或 HTTP 408、429、500、502、503、504 时最多重试 N 次（默认 2，0 = 不重试）", number<&CliOptions::retries, 0, kMostRetries>},
        {"parallel", 0, "N", "transfers at once (default 16, 1 = one at a time, from 1 to 64); what the job saves, prints and counts is the same for every N", "同时进行的下载数（1 到 64，默认 16，1 = 逐个下载）；无论 N 为多少，任务保存、显示和统计的都一样", number<&CliOptions::parallel, 1, kMostParallel>},
        {"quiet", 'q', nullptr, "print no status lines (failures still go to standard error)", "不显示状态行（失败仍显示在标准错误上）", turnOn<&CliOptions::quiet>},
        {"verbose", 'v', nullptr, "print each request and its answer on standard error (status, size, time)", "在标准错误上显示每个请求及其应答（状态、大小、用时）", turnOn<&CliOptions::verbose>},
        {"help", 'h', nullptr, "show this help", "显示本帮助", turnOn<&CliOptions::help>},
        {"version", 'V', nullptr, "show the version", "显示版本", turnOn<&CliOptions::version>},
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

bool chinese(Language language) {
    return language == Language::chinese;
}

std::string refusedLongOption(const std::string& given, Language language) {
    // Abbreviations are taken when they fit one option only.
    const std::string name = given.substr(2, given.find('=') - 2);
    std::string candidates;
    for (const OptionRow& row : optionTable()) {
        if (row.longName != nullptr && std::string(row.longName).rfind(name, 0) == 0) {
            candidates += ' ' + nameOf(row, true);
        }
    }
    if (!name.empty() && candidates.find(' ', 1) != std::string::npos) {
        return chinese(language) ? "选项 --" + name + " 不明确，可以是：" + candidates.substr(1)
                                 : "option --" + name + " is ambiguous:" + candidates;
    }
    return (chinese(language) ? "未知选项 " : "unknown option ") + given;
}

std::string refusalText(const std::string& option, const Refusal& refusal, const std::string& value,
                        Language language) {
    const std::string low = std::to_string(refusal.low);
    const std::string high = std::to_string(refusal.high);
    if (refusal.kind == Refusal::Kind::secondsRange) {
        return chinese(language) ? "选项 " + option + " 需要 " + low + " 到 " + high +
                                       " 之间的秒数 MIN 或 MIN-MAX，而不是“" + value + "”"
                                 : "option " + option + " needs seconds MIN or MIN-MAX from " +
                                       low + " to " + high + ", not '" + value + "'";
    }
    const bool seconds = refusal.kind == Refusal::Kind::seconds;
    if (chinese(language)) {
        return "选项 " + option + " 需要 " + low + " 到 " + high +
               (seconds ? " 之间的秒数" : " 之间的整数") + "，而不是“" + value + "”";
    }
    return "option " + option + (seconds ? " needs seconds from " : " needs a whole number from ") +
           low + " to " + high + ", not '" + value + "'";
}

std::string takesNoValueText(const std::string& option, Language language) {
    return chinese(language) ? "选项 " + option + " 不带值"
                             : "option " + option + " takes no value";
}

std::string needsValueText(const std::string& option, Language language) {
    return chinese(language) ? "选项 " + option + " 需要一个值"
                             : "option " + option + " needs a value";
}

// The UTF-8 character at `at` and its length; a stray byte counts as one.
std::size_t characterLengthAt(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return at + length > text.size() ? 1 : length;
}

// Where a line may break in Chinese text after `at`: after one wide character or a run of
// narrow ones (a name, a number), with the punctuation that must not start a line after it and
// an opening bracket joined to what it opens.
std::size_t nextPieceOf(const std::string& text, std::size_t at) {
    static const std::string kClosing = "、，。；：）！？";
    static const std::string kOpening = "（";
    const auto unitEnd = [&text](std::size_t from) {
        std::size_t end = from + characterLengthAt(text, from);
        if (displayWidth(text.substr(from, end - from)) == 1) {
            while (end < text.size() &&
                   displayWidth(text.substr(end, characterLengthAt(text, end))) == 1) {
                end += characterLengthAt(text, end);
            }
        }
        return end;
    };
    const auto isOneOf = [&text](std::size_t from, const std::string& set) {
        const std::string character = text.substr(from, characterLengthAt(text, from));
        return character.size() > 1 && set.find(character) != std::string::npos;
    };
    std::size_t end = unitEnd(at);
    while (end < text.size() && isOneOf(at, kOpening) && end - at == kOpening.size()) {
        end = unitEnd(end);
    }
    while (end < text.size() && isOneOf(end, kClosing)) end += characterLengthAt(text, end);
    return end;
}

// `text` folded into lines of at most `width` columns, each after `indent` spaces but the
// first: at spaces, and between any two characters of a word too wide for a line (Chinese has
// no spaces). A short remark in brackets, such as "(default 0)", is not split.
std::string folded(const std::string& text, int width, std::size_t indent) {
    constexpr std::size_t kShortRemark = 24;
    std::string result;
    int lineWidth = 0;
    const auto newLine = [&] {
        result += '\n' + std::string(indent, ' ');
        lineWidth = 0;
    };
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
        const int wordWidth = displayWidth(word);
        // Chinese runs on between its characters; a word of plain letters moves on whole.
        const bool wide = wordWidth > static_cast<int>(word.size()) / 3;
        if (!wide) {
            if (lineWidth > 0 && lineWidth + 1 + wordWidth > width) {
                newLine();
            } else if (lineWidth > 0) {
                result += ' ';
                ++lineWidth;
            }
            result += word;
            lineWidth += wordWidth;
        }
        for (std::size_t at = 0; wide && at < word.size();) {
            const std::size_t next = nextPieceOf(word, at);
            const std::string piece = word.substr(at, next - at);
            const int pieceWidth = displayWidth(piece);
            const int space = at == 0 && lineWidth > 0 ? 1 : 0;
            if (lineWidth > 0 && lineWidth + space + pieceWidth > width) {
                newLine();
            } else if (space > 0) {
                result += ' ';
                ++lineWidth;
            }
            result += piece;
            lineWidth += pieceWidth;
            at = next;
        }
        start = end + 1;
    }
    return result;
}

// The words around the options in --help, in either language. Each platform's transport
// finds its proxy its own way.
struct UsageWords {
    const char* head;
    const char* flags;
    const char* failures;
    const char* proxies;
    const char* record;
    const char* exitStatus;
};

const UsageWords& usageWords(Language language) {
#ifdef _WIN32
    constexpr const char* kProxies =
        "Proxies: the system's proxy settings apply (its automatic configuration, else\n"
        "those of netsh winhttp); http_proxy, https_proxy and no_proxy are not read.\n"
        "\n"
        "Certificates: https trusts the system's store, or with --ca-file the first\n"
        "certificate of FILE alone; CURL_CA_BUNDLE and SSL_CERT_FILE are not read.\n";
    constexpr const char* kChineseProxies =
        "代理：使用系统的代理设置（其自动配置，否则为 netsh winhttp 的设置）；\n"
        "不读取 http_proxy、https_proxy 和 no_proxy。\n"
        "\n"
        "证书：https 信任系统的证书存储；给出 --ca-file 时只信任 FILE 中的第一个证书；\n"
        "不读取 CURL_CA_BUNDLE 和 SSL_CERT_FILE。\n";
#else
    constexpr const char* kProxies =
        "Proxies: the variables http_proxy, https_proxy, all_proxy and no_proxy apply\n"
        "(HTTP_PROXY in capitals is ignored for http addresses).\n"
        "\n"
        "Certificates: https trusts the system's bundle, or in its place the file that\n"
        "--ca-file names, else CURL_CA_BUNDLE, else SSL_CERT_FILE, as curl does; the\n"
        "system's certificate folder is trusted too.\n";
    constexpr const char* kChineseProxies =
        "代理：使用环境变量 http_proxy、https_proxy、all_proxy 和 no_proxy\n"
        "（http 地址不使用大写的 HTTP_PROXY）。\n"
        "\n"
        "证书：https 信任系统的证书包；与 curl 相同，--ca-file 给出的文件，否则\n"
        "CURL_CA_BUNDLE，否则 SSL_CERT_FILE 所指的文件代替它；系统的证书文件夹\n"
        "也受信任。\n";
#endif
    static const UsageWords english = {
        "Usage: lansong-cli [OPTION]... [LINE]...\n"
        "  or:  lansong-cli --continue=DIR [OPTION]...\n"
        "Downloads the pictures of item pages, picture addresses and data package files,\n"
        "one line at a time, into a new job folder under the save folder.\n",
        "The option flags apply in the order given, as the window's check boxes do:\n"
        "--no-sorted also turns the package off, --package also turns --detail on,\n"
        "--no-detail also turns the package and link removal off.\n",
        "Each address, file or line that fails is named with its reason on standard\n"
        "error as it happens.\n",
        kProxies,
        "Each job keeps its record in the hidden file .lansong-job of its job folder.\n"
        "--continue takes the latest unfinished job there and runs its failed and\n"
        "unfinished lines again; beside it only --cookies, --cookies-from-browser,\n"
        "--ca-file, --wait, --page-wait, --user-agent, --keep-going, --retries,\n"
        "--parallel, -q and -v are allowed. A job stopped early prints the command that\n"
        "finishes it.\n",
        "Exit status: 0 when every line and download succeeded, 1 when a line or a\n"
        "download failed, 2 when the job did not start, 3 when it stopped at a login or\n"
        "verification page.\n",
    };
    static const UsageWords chinese = {
        "用法：lansong-cli [选项]... [地址]...\n"
        "  或：lansong-cli --continue=DIR [选项]...\n"
        "逐行下载宝贝页、图片地址和数据包文件中的图片，保存到保存位置下新建的任务\n"
        "文件夹中。\n",
        "选项开关按给出的顺序生效，与窗口中的复选框相同：--no-sorted 同时关闭\n"
        "数据包，--package 同时打开 --detail，--no-detail 同时关闭数据包和超链接\n"
        "删除。\n",
        "每个失败的地址、文件或行都会随即在标准错误上列出，并说明原因。\n",
        kChineseProxies,
        "每个任务把记录保存在其任务文件夹的隐藏文件 .lansong-job 中。--continue\n"
        "取其中最近一个未完成的任务，重新运行失败和未完成的地址；与它同用的只能是\n"
        "--cookies、--cookies-from-browser、--ca-file、--wait、--page-wait、\n"
        "--user-agent、--keep-going、--retries、--parallel、-q 和 -v。提前停下的任务\n"
        "会显示完成它的命令。\n",
        "退出状态：0 表示每个地址和下载都成功，1 表示有地址或下载失败，2 表示任务\n"
        "没有开始，3 表示任务停在了登录或验证页面。\n",
    };
    return language == Language::chinese ? chinese : english;
}

}  // namespace

std::string usageText(Language language) {
    constexpr std::size_t kHelpColumn = 32;
    constexpr int kWidth = 80;
    std::string options;
    std::string label;
    const char* help = nullptr;
    const auto flush = [&] {
        if (help == nullptr) return;
        options += "  " + label;
        options += label.size() + 2 < kHelpColumn - 1
                       ? std::string(kHelpColumn - 2 - label.size(), ' ')
                       : '\n' + std::string(kHelpColumn, ' ');
        options += folded(help, kWidth - static_cast<int>(kHelpColumn), kHelpColumn) + '\n';
    };
    for (const OptionRow& row : optionTable()) {
        if (row.help == nullptr) {
            label += ", " + nameOf(row, row.longName != nullptr);
            continue;
        }
        flush();
        label = labelOf(row);
        help = chinese(language) ? row.chineseHelp : row.help;
    }
    flush();
    const UsageWords& words = usageWords(language);
    return std::string(words.head) + "\n" + options + "\n" + words.flags + "\n" + words.failures +
           "\n" + words.proxies + "\n" + words.record + "\n" + words.exitStatus;
}

std::string tryHelpText(Language language) {
    return chinese(language) ? "运行“lansong-cli --help”查看用法。" : "Try 'lansong-cli --help'.";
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

ParseResult parseCommandLine(const std::vector<std::string>& arguments, Language language) {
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
            result.error = takesNoValueText(nameOfCode(optopt), language);
            return result;
        }
        if (code == ':') {
            result.error = needsValueText(nameOfCode(optopt), language);
            return result;
        }
        if (code == '?') {
            if (optopt >= kLongCode) {
                result.error = takesNoValueText(nameOfCode(optopt), language);
            } else if (optopt == 0) {
                result.error = refusedLongOption(argv[optind - 1], language);
            } else {
                result.error =
                    (chinese(language) ? "未知选项 " : "unknown option ") + nameOfCode(optopt);
            }
            return result;
        }
        const std::string value = optarg != nullptr ? optarg : "";
        const Refusal refused = rowOfCode(code).apply(options, value);
        if (refused.kind != Refusal::Kind::none) {
            result.error = refusalText(nameOfCode(code), refused, value, language);
            return result;
        }
    }
    // Whatever follows "--".
    for (int i = optind; i < argc; ++i) options.lines.emplace_back(argv[i]);
    return result;
}

}  // namespace lansong::cli
