// --cookies-from-browser: the chosen browser's cookie store opened as the run's cookies, and what
// can't be read worded for standard error (see browser_login.h).
#include "app/cli/browser_login.h"

#include <utility>

namespace lansong::cli {
namespace {

std::string browserNames(const char* between) {
    std::string names;
    for (const Browser browser : knownBrowsers()) {
        names += (names.empty() ? "" : between) + browserName(browser);
    }
    return names;
}

// Why the profile's cookie database was not found.
std::string notFoundText(const CookieDatabase& database, const BrowserChoice& choice,
                         Language language) {
    const bool chinese = language == Language::chinese;
    const std::string name = browserName(choice.browser);
    switch (database.notFound) {
        case CookieDatabase::NotFound::firefoxProfile:
            if (!choice.profile.empty()) {
                return chinese
                           ? "没有找到名为“" + choice.profile + "”且带 Cookie 的 Firefox 配置文件"
                           : "no Firefox profile '" + choice.profile + "' with cookies found";
            }
            return chinese
                       ? "没有找到带 Cookie 的 Firefox 配置文件（找过：" + database.looked + "）"
                       : "no Firefox profile with cookies found (looked in " + database.looked +
                             ")";
        case CookieDatabase::NotFound::place:
            return chinese ? "不知道 " + name +
                                 " 在本系统上把配置文件放在哪里：请给出它的配置文件夹（" + name +
                                 ":文件夹）"
                           : name + " keeps no profile on this system that lansong knows of: " +
                                 "name its profile folder (" + name + ":FOLDER)";
        case CookieDatabase::NotFound::database:
        case CookieDatabase::NotFound::none:
            break;
    }
    return chinese ? database.looked + " 中没有 " + name + " 的 Cookie 数据库"
                   : "no cookie database of " + name + " in " + database.looked;
}

}  // namespace

std::shared_ptr<CookieSource> openBrowserLogin(const std::string& choice,
                                               std::function<void(const std::string&)> print,
                                               bool keepGoing, std::string& error,
                                               Language language) {
    const bool chinese = language == Language::chinese;
    std::string refused;
    const std::optional<BrowserChoice> parsed = parseBrowserChoice(choice, refused);
    if (!parsed) {
        const std::string name = choice.substr(0, choice.find(':'));
        error = chinese ? "选项 --cookies-from-browser：“" + name + "”不是 " + browserNames("、") +
                              " 之一"
                        : "option --cookies-from-browser: '" + name + "' is not one of " +
                              browserNames(", ");
        return nullptr;
    }
    const CookieDatabase database = findCookieDatabase(*parsed);
    if (database.path.empty()) {
        error = (chinese ? "无法使用 " + choice + " 的登录信息："
                         : "cannot use the login of " + choice + ": ") +
                notFoundText(database, *parsed, language);
        return nullptr;
    }
    auto source = std::make_shared<BrowserCookieSource>(
        database, [print, language](const BrowserCookieProblem& problem) {
            print(describeBrowserProblem(problem, language));
        });
    // A login that can't be read would run the job as a stranger: the user says whether to.
    if (const auto problem = source->unreadable()) {
        if (!keepGoing) {
            error = describeBrowserProblem(*problem, language) +
                    (chinese ? "，或加上 --keep-going 不用它的 Cookie 下载"
                             : ", or run without them with --keep-going");
            return nullptr;
        }
        print(describeBrowserProblem(*problem, language));
        return nullptr;
    }
    return source;
}

std::string describeBrowserProblem(const BrowserCookieProblem& problem, Language language) {
    const std::string browser = browserName(problem.browser);
    const std::string count = std::to_string(problem.count);
    if (language == Language::chinese) {
        const std::string instead = "请改用 Firefox，或导出 cookies.txt 并用 --cookies 给出";
        const std::string some =
            browser + " 配置文件中 " + problem.host + " 的 " + count + " 个 Cookie 没有用上：";
        switch (problem.kind) {
            case BrowserCookieProblem::Kind::unreadable:
                return "无法读取 " + browser + " 的 Cookie（" + problem.database + "：" +
                       problem.detail + "）：请关闭 " + browser + " 后重试，或导出 cookies.txt " +
                       "并用 --cookies 给出";
            case BrowserCookieProblem::Kind::appBound:
                return some + browser + " 的应用绑定加密（v20）只有浏览器自己能打开；" + instead;
            case BrowserCookieProblem::Kind::noKey:
                return some + problem.detail + "；" + instead;
            case BrowserCookieProblem::Kind::undecryptable:
                break;
        }
        if (!encryptsAsChrome(problem.browser)) {
            return some + browserTitle(problem.browser) +
                   "用它自己的方式加密 Cookie，岚松无法读取；" + instead;
        }
        return some + "无法解密；请关闭 " + browser +
               " 后重试，或改用 Firefox，或导出 cookies.txt 并用 --cookies 给出";
    }
    const std::string instead = "use Firefox, or export cookies.txt and pass it with --cookies";
    const std::string some = count + " cookie" + (problem.count == 1 ? "" : "s") + " of " +
                             problem.host + " in " + browser + "'s profile";
    switch (problem.kind) {
        case BrowserCookieProblem::Kind::unreadable:
            return "cannot read " + browser + "'s cookies (" + problem.database + ": " +
                   problem.detail + "): close " + browser + " and try again, or export " +
                   "cookies.txt and pass it with --cookies";
        case BrowserCookieProblem::Kind::appBound:
            return some + " are left out: " + browser +
                   "'s app-bound encryption (v20) opens for the browser alone; " + instead;
        case BrowserCookieProblem::Kind::noKey:
            return some + " are left out: " + problem.detail + "; " + instead;
        case BrowserCookieProblem::Kind::undecryptable:
            break;
    }
    if (!encryptsAsChrome(problem.browser)) {
        return some + " are left out: " + browser +
               " encrypts its cookies in a way of its own, which lansong can't read; " + instead;
    }
    return some + " are left out: they could not be decrypted; close " + browser +
           " and try again, or " + instead;
}

}  // namespace lansong::cli
