// Why something a job wanted could not be had, as a kind the front ends word for themselves: the
// window in its Chinese, lansong-cli in the language of the user's locale.
#pragma once

#include <string>

#include "foundation/files.h"
#include "foundation/http_client.h"
#include "foundation/text.h"

namespace lansong {

enum class ReasonKind {
    none,
    // fetching
    notHttp,
    httpStatus,  // `number` is the status
    nameNotFound,
    refused,
    connectFailed,
    timedOut,
    reset,
    tooLarge,
    tls,
    certificateUntrusted,
    certificateNameMismatch,
    certificateExpired,
    network,    // anything else the transport names; `detail` holds its words
    emptyBody,  // a 2xx answer without a body
    // writing
    diskFull,
    noInodes,
    permission,
    noFolder,
    writeFailed,
    recordFull,  // the job's record reached its cap: `number` is the cap in MiB
    // what a line or an address holds
    unusableName,      // the address ends in no usable file name
    lineTooLong,       // longer than any address: `number` is the cap in KiB
    notAnItemPage,     // a page with neither a title nor a picture: a login or verification wall
    unknownPageShape,  // an item page that names no picture any page shape knows how to find
    // walls: `detail` is the address to open in a browser (UTF-8)
    loginRequired,
    verificationRequired,
    notAPicture,  // a picture's address answered with a web page
    fileMissing,  // a package file named by a line
    notARegularFile,
    fileTooLarge,  // `number` is the cap in MiB
    fileUnreadable,
    notUcs2Package,
    packageWithoutRecords,
    unreadableCharacters,  // in a package: `detail` names the lines ("3, 7")
};

struct Reason {
    ReasonKind kind = ReasonKind::none;
    int number = 0;
    std::string detail;  // UTF-8

    bool none() const { return kind == ReasonKind::none; }
    bool operator==(const Reason&) const = default;
};

// A failed fetch's reason; none for a whole 2xx answer with a body.
Reason reasonOf(const HttpResponse& response);
// A wall's reason, with the address a person opens to pass it.
Reason wallReason(Wall wall, const std::string& address);
// The wall a reason names; none for any other reason.
Wall wallOf(const Reason& reason);
Reason reasonOf(WriteFailure failure);
// Why a file the user names could not be read (the cap of kMaxFileBytes); none when it could.
Reason reasonOf(ReadFailure failure);
inline Reason reasonOf(ReasonKind kind, int number = 0) {
    return Reason{kind, number, {}};
}

// The window's words ("HTTP 404", "连接被拒绝", "磁盘已满", ...), GBK.
Text chineseWords(const Reason& reason);
// lansong-cli's words in English ("HTTP 404", "connection refused", "disk full", ...), UTF-8.
std::string englishWords(const Reason& reason);

}  // namespace lansong
