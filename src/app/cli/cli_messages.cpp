// lansong-cli's own lines on standard error in both languages (see cli_messages.h).
#include "app/cli/cli_messages.h"

namespace lansong::cli {
namespace {

std::string whyUnreadable(ReadFailure failure, std::size_t maxBytes, Language language) {
    const bool chinese = language == Language::chinese;
    switch (failure) {
        case ReadFailure::None:
            return {};
        case ReadFailure::Missing:
            return chinese ? "文件不存在" : "no such file";
        case ReadFailure::NotARegularFile:
            return chinese ? "不是普通文件" : "not a regular file";
        case ReadFailure::TooLarge:
            return (chinese ? "大于 " : "larger than ") + std::to_string(maxBytes >> 20) + " MB";
        case ReadFailure::Unreadable:
            break;
    }
    return chinese ? "无法读取" : "cannot be read";
}

}  // namespace

std::string unreadableFileText(const std::string& file, ReadFailure failure, std::size_t maxBytes,
                               Language language) {
    const std::string why = whyUnreadable(failure, maxBytes, language);
    return language == Language::chinese ? "无法读取 " + file + "：" + why
                                         : "cannot read " + file + ": " + why;
}

std::string unreadableInputText(Language language) {
    return language == Language::chinese ? "无法读取标准输入" : "cannot read standard input";
}

std::string cookiesExcludeEachOtherText(Language language) {
    return language == Language::chinese
               ? "--cookies 和 --cookies-from-browser 不能同时使用"
               : "--cookies and --cookies-from-browser exclude each other";
}

std::string unsendableUserAgentText(Language language) {
    return language == Language::chinese
               ? "--user-agent 只能是 1 到 1024 个可打印的 ASCII 字符"
               : "--user-agent takes 1 to 1024 printable ASCII characters";
}

std::string noBrowserAgentText(Language language) {
    return language == Language::chinese
               ? "--user-agent=browser 需要 --cookies-from-browser，且该浏览器的资料记有它的版本"
               : "--user-agent=browser needs --cookies-from-browser with a profile that names "
                 "its browser's version";
}

std::string folderFailureText(const std::string& folder) {
    return "cannot make the folder " + folder +
           ": check that the save folder exists and can be written";
}

std::string heldElsewhereText(const std::string& folder) {
    return "the job of " + folder +
           " runs in another program: a job is run by one program at a time; nothing was changed";
}

std::string stoppedBySignalText(int signal, Language language) {
    return language == Language::chinese ? "已被信号 " + std::to_string(signal) + " 中止"
                                         : "stopped by signal " + std::to_string(signal);
}

}  // namespace lansong::cli
