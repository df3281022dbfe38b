// Reasons from what the transport and the file system say, and their words in Chinese and
// English (see reason.h).
#include "jobs/reason.h"

#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"

namespace lansong {

Reason reasonOf(const HttpResponse& response) {
    switch (response.failure) {
        case FetchFailure::none:
            return response.body.empty() ? reasonOf(ReasonKind::emptyBody) : Reason{};
        case FetchFailure::notHttp:
            return reasonOf(ReasonKind::notHttp);
        case FetchFailure::httpStatus:
            return reasonOf(ReasonKind::httpStatus, static_cast<int>(response.status));
        case FetchFailure::nameNotFound:
            return reasonOf(ReasonKind::nameNotFound);
        case FetchFailure::refused:
            return reasonOf(ReasonKind::refused);
        case FetchFailure::connectFailed:
            return reasonOf(ReasonKind::connectFailed);
        case FetchFailure::timedOut:
            return reasonOf(ReasonKind::timedOut);
        case FetchFailure::reset:
            return reasonOf(ReasonKind::reset);
        case FetchFailure::tooLarge:
            return reasonOf(ReasonKind::tooLarge);
        case FetchFailure::tls:
            return reasonOf(ReasonKind::tls);
        case FetchFailure::certificateUntrusted:
            return reasonOf(ReasonKind::certificateUntrusted);
        case FetchFailure::certificateNameMismatch:
            return reasonOf(ReasonKind::certificateNameMismatch);
        case FetchFailure::certificateExpired:
            return reasonOf(ReasonKind::certificateExpired);
        case FetchFailure::wall:
            return wallReason(response.wall, response.wallAddress);
        case FetchFailure::other:
            break;
    }
    return Reason{ReasonKind::network, 0, response.error};
}

Reason wallReason(Wall wall, const std::string& address) {
    switch (wall) {
        case Wall::login:
            return Reason{ReasonKind::loginRequired, 0, address};
        case Wall::verification:
            return Reason{ReasonKind::verificationRequired, 0, address};
        case Wall::none:
            break;
    }
    return Reason{};
}

Wall wallOf(const Reason& reason) {
    if (reason.kind == ReasonKind::loginRequired) return Wall::login;
    if (reason.kind == ReasonKind::verificationRequired) return Wall::verification;
    return Wall::none;
}

Reason reasonOf(WriteFailure failure) {
    switch (failure) {
        case WriteFailure::none:
            return Reason{};
        case WriteFailure::diskFull:
            return reasonOf(ReasonKind::diskFull);
        case WriteFailure::noInodes:
            return reasonOf(ReasonKind::noInodes);
        case WriteFailure::permission:
            return reasonOf(ReasonKind::permission);
        case WriteFailure::noFolder:
            return reasonOf(ReasonKind::noFolder);
        case WriteFailure::other:
            break;
    }
    return reasonOf(ReasonKind::writeFailed);
}

Reason reasonOf(ReadFailure failure) {
    switch (failure) {
        case ReadFailure::None:
            return Reason{};
        case ReadFailure::Missing:
            return reasonOf(ReasonKind::fileMissing);
        case ReadFailure::NotARegularFile:
            return reasonOf(ReasonKind::notARegularFile);
        case ReadFailure::TooLarge:
            return reasonOf(ReasonKind::fileTooLarge, static_cast<int>(kMaxFileBytes >> 20));
        case ReadFailure::Unreadable:
            break;
    }
    return reasonOf(ReasonKind::fileUnreadable);
}

Text chineseWords(const Reason& reason) {
    switch (reason.kind) {
        case ReasonKind::none:
            return Text();
        case ReasonKind::notHttp:
            return GBK_TEXT("不是http或https地址");
        case ReasonKind::httpStatus:
            return "HTTP " + textOfInt(reason.number);
        case ReasonKind::nameNotFound:
            return GBK_TEXT("找不到服务器");
        case ReasonKind::refused:
            return GBK_TEXT("连接被拒绝");
        case ReasonKind::connectFailed:
            return GBK_TEXT("无法连接服务器");
        case ReasonKind::timedOut:
            return GBK_TEXT("超时");
        case ReasonKind::reset:
            return GBK_TEXT("连接中断");
        case ReasonKind::tooLarge:
            return GBK_TEXT("内容太大");
        case ReasonKind::tls:
            return GBK_TEXT("安全连接失败");
        case ReasonKind::certificateUntrusted:
            return GBK_TEXT("证书不受信任");
        case ReasonKind::certificateNameMismatch:
            return GBK_TEXT("证书与网站名称不符");
        case ReasonKind::certificateExpired:
            return GBK_TEXT("证书已过期");
        case ReasonKind::network:
            return GBK_TEXT("网络错误：") + textOfUtf8(reason.detail);
        case ReasonKind::emptyBody:
            return GBK_TEXT("服务器返回的内容为空");
        case ReasonKind::diskFull:
            return GBK_TEXT("磁盘已满");
        case ReasonKind::noInodes:
            return GBK_TEXT("磁盘已满（没有可用的索引节点）");
        case ReasonKind::permission:
            return GBK_TEXT("没有写入权限");
        case ReasonKind::noFolder:
            return GBK_TEXT("文件夹不存在");
        case ReasonKind::writeFailed:
            return GBK_TEXT("无法写入文件");
        case ReasonKind::recordFull:
            return GBK_TEXT("任务记录已达") + textOfInt(reason.number) +
                   GBK_TEXT("MB，不再写入：任务仍会下载完，但无法从这里继续");
        case ReasonKind::unusableName:
            return GBK_TEXT("地址中没有可用的文件名");
        case ReasonKind::lineTooLong:
            return GBK_TEXT("这一行超过") + textOfInt(reason.number) +
                   GBK_TEXT("KB，不是地址也不是文件名");
        case ReasonKind::notAnItemPage:
            return GBK_TEXT("页面中既没有标题也没有图片，可能是登录或验证页面");
        case ReasonKind::unknownPageShape:
            return GBK_TEXT("没有找到图片：本版本不认识这种页面的写法");
        case ReasonKind::loginRequired:
            return GBK_TEXT("需要登录（请在浏览器中打开") + textOfUtf8(reason.detail) +
                   GBK_TEXT("）");
        case ReasonKind::verificationRequired:
            return GBK_TEXT("需要通过验证（请在浏览器中打开") + textOfUtf8(reason.detail) +
                   GBK_TEXT("）");
        case ReasonKind::notAPicture:
            return GBK_TEXT("网站返回的是网页，不是图片");
        case ReasonKind::fileMissing:
            return GBK_TEXT("文件不存在");
        case ReasonKind::notARegularFile:
            return GBK_TEXT("不是普通文件，未读取");
        case ReasonKind::fileTooLarge:
            return GBK_TEXT("文件超过") + textOfInt(reason.number) + GBK_TEXT("MB，未读取");
        case ReasonKind::fileUnreadable:
            return GBK_TEXT("文件为空或无法读取");
        case ReasonKind::notUcs2Package:
            return GBK_TEXT("文件内容无法从UCS-2转为GBK，不是淘宝助理导出的数据包");
        case ReasonKind::packageWithoutRecords:
            return GBK_TEXT("数据包中没有宝贝记录");
        case ReasonKind::unreadableCharacters:
            return GBK_TEXT("第") + textOfUtf8(reason.detail) +
                   GBK_TEXT("行有无法读取的字符，已略去，其余内容照常读取");
    }
    return Text();
}

std::string englishWords(const Reason& reason) {
    switch (reason.kind) {
        case ReasonKind::none:
            return std::string();
        case ReasonKind::notHttp:
            return "not an http or https address";
        case ReasonKind::httpStatus:
            return "HTTP " + std::to_string(reason.number);
        case ReasonKind::nameNotFound:
            return "server not found";
        case ReasonKind::refused:
            return "connection refused";
        case ReasonKind::connectFailed:
            return "cannot connect to the server";
        case ReasonKind::timedOut:
            return "timed out";
        case ReasonKind::reset:
            return "connection broken off";
        case ReasonKind::tooLarge:
            return "too large";
        case ReasonKind::tls:
            return "secure connection failed";
        case ReasonKind::certificateUntrusted:
            return "certificate not trusted";
        case ReasonKind::certificateNameMismatch:
            return "name does not match";
        case ReasonKind::certificateExpired:
            return "expired";
        case ReasonKind::network:
            return "network error: " + reason.detail;
        case ReasonKind::emptyBody:
            return "the server sent an empty body";
        case ReasonKind::diskFull:
            return "disk full";
        case ReasonKind::noInodes:
            return "no space left (no free inodes)";
        case ReasonKind::permission:
            return "permission denied";
        case ReasonKind::noFolder:
            return "folder missing";
        case ReasonKind::writeFailed:
            return "cannot write the file";
        case ReasonKind::recordFull:
            return "the job's record reached " + std::to_string(reason.number) +
                   " MB and is written no further: the job runs to its end but can't be "
                   "continued from here";
        case ReasonKind::unusableName:
            return "no usable file name in the address";
        case ReasonKind::lineTooLong:
            return "the line is longer than " + std::to_string(reason.number) +
                   " KB: no address or file name is";
        case ReasonKind::notAnItemPage:
            return "the page has neither a title nor a picture (a login or verification page?)";
        case ReasonKind::unknownPageShape:
            return "no pictures found: the page is of a shape this version does not know";
        case ReasonKind::loginRequired:
            return "login required (open " + reason.detail + " in your browser)";
        case ReasonKind::verificationRequired:
            return "verification required (open " + reason.detail + " in your browser)";
        case ReasonKind::notAPicture:
            return "the site answered with a web page";
        case ReasonKind::fileMissing:
            return "no such file";
        case ReasonKind::notARegularFile:
            return "not a regular file, not read";
        case ReasonKind::fileTooLarge:
            return "larger than " + std::to_string(reason.number) + " MB, not read";
        case ReasonKind::fileUnreadable:
            return "empty or unreadable";
        case ReasonKind::notUcs2Package:
            return "not in UCS-2: not a data package exported by Taobao Assistant";
        case ReasonKind::packageWithoutRecords:
            return "the data package holds no item record";
        case ReasonKind::unreadableCharacters:
            return "characters that can't be read left out (line " + reason.detail +
                   " of the file); the rest was read";
    }
    return std::string();
}

}  // namespace lansong
