// A page as the browser shows it, written as an MHTML file (see mhtml_page.h).
#include "app/native_host/mhtml_page.h"

#include <array>

#include "foundation/private_files.h"

namespace lansong {
namespace {

constexpr std::size_t kMaxLine = 76;

// RFC 5322's date, in UTC: "Sun, 3 Jan 2027 18:53:40 +0000".
std::string mailDate(std::time_t when) {
    std::tm utc{};
#if defined(_WIN32)
    gmtime_s(&utc, &when);
#else
    gmtime_r(&when, &utc);
#endif
    char text[64];
    const std::size_t length =
        std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return std::string(text, length);
}

std::string part(const std::string& boundary, const std::string& location,
                 const std::string& encoded) {
    return "--" + boundary +
           "\r\n"
           "Content-Type: text/html; charset=utf-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n"
           "Content-Location: " +
           location + "\r\n\r\n" + encoded + "\r\n";
}

}  // namespace

std::string quotedPrintable(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t column = 0;
    // A piece that would make the line longer than allowed goes on a new one, after a soft break.
    const auto put = [&](std::string_view piece) {
        if (column + piece.size() > kMaxLine - 1) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n' || (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (byte == '\r') ++i;
            out += "\r\n";
            column = 0;
            continue;
        }
        const bool endsLine = i + 1 == text.size() || text[i + 1] == '\n' ||
                              (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n');
        // A space or tab at a line's end would be lost on the way.
        const bool plain = (byte >= 33 && byte <= 126 && byte != '=') ||
                           ((byte == ' ' || byte == '\t') && !endsLine);
        if (plain) {
            put(std::string_view(text).substr(i, 1));
        } else {
            const std::array<char, 3> escape = {'=', kHex[byte >> 4], kHex[byte & 0xF]};
            put(std::string_view(escape.data(), escape.size()));
        }
    }
    return out;
}

std::string mhtmlOfPage(const ShownPage& page, std::time_t when) {
    const std::string html = quotedPrintable(page.html);
    const std::string description =
        page.descriptionAddress.empty() ? std::string() : quotedPrintable(page.descriptionHtml);
    // Quoted-printable lines never begin with two dashes and a random word by chance; a boundary
    // that still stands in them is made anew.
    std::string boundary;
    do {
        boundary = "----MultipartBoundary--" + freshRandomName() + "----";
    } while (html.find(boundary) != std::string::npos ||
             description.find(boundary) != std::string::npos);
    std::string out =
        "From: <Saved by lansong>\r\n"
        "Snapshot-Content-Location: " +
        page.address +
        "\r\n"
        "Date: " +
        mailDate(when) +
        "\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/related;\r\n"
        "\ttype=\"text/html\";\r\n"
        "\tboundary=\"" +
        boundary + "\"\r\n\r\n\r\n";
    out += part(boundary, page.address, html);
    if (!page.descriptionAddress.empty()) {
        out += part(boundary, page.descriptionAddress, description);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

}  // namespace lansong
