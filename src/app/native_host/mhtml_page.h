// A page the browser shows, written as an MHTML file (multipart/related), as the browsers save
// one: the page's address as Snapshot-Content-Location, its HTML as the first part, and the
// description document, when the page had loaded it, as a part of its own address.
#pragma once

#include <ctime>
#include <string>

namespace lansong {

struct ShownPage {
    std::string address;             // http or https, printable ASCII
    std::string html;                // UTF-8
    std::string descriptionAddress;  // empty: no description part
    std::string descriptionHtml;     // UTF-8
};

// The file's bytes, dated `when` (UTC).
std::string mhtmlOfPage(const ShownPage& page, std::time_t when);

// `text` in quoted-printable, its line breaks (LF or CR LF) kept as CR LF, no line longer than
// 76 characters.
std::string quotedPrintable(const std::string& text);

}  // namespace lansong
