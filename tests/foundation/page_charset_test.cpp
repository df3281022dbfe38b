#include "foundation/page_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

const std::string kUtf8Title = "<title>新款连衣裙女夏-淘宝网</title>";

TEST(PageCharsetTest, APageIsReadInTheSetItDeclares) {
    const std::string gbkTitle = textOfUtf8(kUtf8Title);
    const struct {
        const char* what;
        std::string body;
        std::string contentType;
        PageCharset charset;
        std::string text;
    } cases[] = {
        {"UTF-8 by the answer", kUtf8Title, "text/html; charset=utf-8", PageCharset::utf8,
         gbkTitle},
        {"UTF-8 by the answer, quoted", kUtf8Title, "text/html;charset=\"UTF-8\"",
         PageCharset::utf8, gbkTitle},
        {"UTF-8 by its meta", "<meta charset=\"utf-8\">" + kUtf8Title, "text/html",
         PageCharset::utf8, textOfUtf8("<meta charset=\"utf-8\">" + kUtf8Title)},
        {"UTF-8 by its old meta",
         "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + kUtf8Title, "",
         PageCharset::utf8,
         textOfUtf8("<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" +
                    kUtf8Title)},
        {"UTF-8 by its byte order mark", "\xEF\xBB\xBF" + kUtf8Title, "", PageCharset::utf8,
         gbkTitle},
        {"UTF-8 declaring nothing", kUtf8Title, "", PageCharset::utf8, gbkTitle},
        {"a style sheet's @charset", "@charset \"utf-8\";.a{content:\"新\"}", "text/css",
         PageCharset::utf8, textOfUtf8("@charset \"utf-8\";.a{content:\"新\"}")},
        // The answer's word comes first: GBK bytes stay as they are.
        {"GBK by the answer", gbkTitle, "text/html; charset=GBK", PageCharset::gbk, gbkTitle},
        {"GB2312 by the meta", "<meta charset=gb2312>" + gbkTitle, "", PageCharset::gbk,
         "<meta charset=gb2312>" + gbkTitle},
        {"GBK declaring nothing", gbkTitle, "", PageCharset::none, gbkTitle},
        {"ASCII declaring nothing", "<title>abc</title>", "", PageCharset::none,
         "<title>abc</title>"},
        {"another set", "<title>\xE9t\xE9</title>", "text/html; charset=iso-8859-1",
         PageCharset::other, "<title>\xE9t\xE9</title>"},
    };
    for (const auto& c : cases) {
        Text body = c.body;
        EXPECT_EQ(readPageText(body, c.contentType), c.charset) << c.what;
        EXPECT_EQ(body, c.text) << c.what;
    }
}

TEST(PageCharsetTest, ABrokenSequenceInAUtf8PageBecomesAReplacementCharacter) {
    Text body = "<title>新\xFF款</title>";
    readPageText(body, "text/html; charset=utf-8");
    EXPECT_EQ(utf8OfText(body), "<title>新\xEF\xBF\xBD款</title>");
}

TEST(PageCharsetTest, ALargePageIsConvertedWhole) {
    std::string piece = "新款连衣裙 <a href=\"http://x/\">x</a> ";
    std::string page;
    while (page.size() < (std::size_t{3} << 20)) page += piece;
    Text body = page;
    readPageText(body, "text/html; charset=utf-8");
    EXPECT_EQ(body, textOfUtf8(page));
}

}  // namespace
}  // namespace lansong
