// -v's line for each request and its answer, never a header (see request_log.h).
#include "app/cli/request_log.h"

#include "foundation/edge_encoding.h"
#include "jobs/reason.h"

namespace lansong::cli {
namespace {

// The address as it was asked for, without a "user:password@" before its host.
std::string shownAddress(const Text& address) {
    std::string shown = utf8OfText(address);
    const std::size_t scheme = shown.find("://");
    if (scheme == std::string::npos) return shown;
    const std::size_t hostStart = scheme + 3;
    const std::size_t hostEnd = shown.find_first_of("/?#", hostStart);
    const std::size_t at = shown.rfind('@', hostEnd == std::string::npos ? shown.size() : hostEnd);
    if (at != std::string::npos && at >= hostStart) shown.erase(hostStart, at + 1 - hostStart);
    return shown;
}

std::string answerOf(const HttpResponse& response, Language language) {
    if (response.transferred) return std::to_string(response.status);
    const Reason reason = reasonOf(response);
    return language == Language::chinese ? utf8OfText(chineseWords(reason)) : englishWords(reason);
}

}  // namespace

std::string requestLine(const RequestNotice& notice, Language language) {
    const std::string bytes = std::to_string(notice.bodyBytes);
    const std::string time = std::to_string(notice.took.count());
    const std::string answer = answerOf(notice.response, language);
    if (language == Language::chinese) {
        return "GET " + shownAddress(notice.address) + "：" + answer + "，" + bytes + " 字节，" +
               time + " 毫秒";
    }
    return "GET " + shownAddress(notice.address) + ": " + answer + ", " + bytes + " bytes, " +
           time + " ms";
}

}  // namespace lansong::cli
