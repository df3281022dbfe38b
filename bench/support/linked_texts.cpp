/*
 * Builds, in memory, the two kinds of text that a benchmark item page links to: a shop description
 * and a style sheet. Both grow one string in a loop, the description until it is long enough and
 * the style sheet for a fixed number of rounds. Picture addresses start with the caller's host, so
 * a local server can answer them. Nothing is kept between calls.
 */
#include "support/linked_texts.h"

#include "foundation/edge_encoding.h"

namespace lansong {

Text sampleDescription(const std::string& pictureHost) {
    Text out;
    int n = 0;
    // The size is checked before each round, so the body ends at or just past 30 KB by less than
    // one round; the script wrapper comes on top.
    while (out.size() < 30 * 1024) {
        ++n;
        out += textOfUtf8(
            "<p style=\"margin:0;\"><span style=\"font-size:14px;color:#333;\">本店所有商品均为"
            "实物拍摄，誠信經營，假一賠十。面料舒服，做工精细，尺码标准。</span></p>\r\n");
        // The counter goes into the link and the picture name, so no two rounds name the same
        // picture.
        out += "<p><a href=\"https://shop57301234.taobao.com/category-" + std::to_string(n) +
               ".htm\" target=\"_blank\"><img src=\"" + pictureHost + "/desc/O1CN01desc" +
               std::to_string(n) + "_!!2200000.jpg\" align=\"absmiddle\" alt=\"\" /></a></p>\r\n";
        out += "<table><tr><td>" + textOfUtf8("尺码") + "</td><td>S</td><td>M</td>" +
               "<td>L</td></tr></table>\r\n";
    }
    return "var desc='" + out + "';";
}

Text sampleStyleSheet(const std::string& pictureHost, std::uint64_t seed) {
    // A linear congruential step is enough to vary names; nothing here needs good randomness.
    std::uint64_t state = seed * 2862933555777941757ULL + 3037000493ULL;
    // Gives 0 to n - 1 and needs n above zero. The shift drops the low 33 bits, which repeat
    // soonest in a generator of this kind, and leaves 31 bits, so the value fits an int.
    const auto next = [&state](std::uint64_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % n);
    };
    static const char* const kExtensions[] = {".png", ".gif", ".jpg", ".jpg_30x30.jpg"};
    // The "x" keeps seed and rule number apart: seed 1 with rule 23 gives "1x23", seed 12 with
    // rule 3 gives "12x3".
    const std::string prefix = "TB1s" + std::to_string(seed) + "x";

    Text out = "@charset \"gbk\";\r\n/* item detail " + std::to_string(seed) + " */\r\n";
    for (int i = 0; i < 60; ++i) {
        const std::string name = prefix + std::to_string(i) + "-" + std::to_string(10 + next(90)) +
                                 "-" + std::to_string(10 + next(90)) + kExtensions[next(4)];
        // About one address in three is quoted; the same variable closes the quote it opened.
        const char* quote = next(3) == 0 ? "\"" : "";
        out += ".tb-item-" + std::to_string(i) + " .tb-icon,.tb-item-" + std::to_string(i) +
               " .tb-btn{display:inline-block;width:" + std::to_string(12 + next(60)) +
               "px;height:" + std::to_string(12 + next(40)) + "px;background:url(" + quote +
               pictureHost + "/tps/i" + std::to_string(1 + next(4)) + "/" + name + quote +
               ") no-repeat 0 -" + std::to_string(next(200)) + "px;}\r\n";
        // Addresses that the style sheet rule passes over: not absolute "http://".
        switch (next(4)) {
            case 0:
                out += ".tb-bg-" + std::to_string(i) + "{background-image:url(//img.alicdn.com/" +
                       "tps/TB1r" + std::to_string(i) + ".png);}\r\n";
                break;
            case 1:
                out += ".tb-hd-" + std::to_string(i) + "{background:#fff url(https://gw.alicdn." +
                       "com/tfs/TB1h" + std::to_string(i) + ".png) repeat-x;}\r\n";
                break;
            case 2:
                out += ".tb-dot-" + std::to_string(i) + "{background:url(data:image/png;base64," +
                       "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChw" +
                       "GA60e6kgAAAABJRU5ErkJggg==);}\r\n";
                break;
            default:
                // This case has no address at all, just a rule with url-free text styling.
                out += ".tb-txt-" + std::to_string(i) + "{color:#" +
                       std::to_string(100 + next(899)) +
                       ";font:12px/1.5 tahoma,arial,sans-serif;margin:0 " +
                       std::to_string(next(20)) + "px;}\r\n";
                break;
        }
    }
    return out;
}

}  // namespace lansong
