#include "harvest/description_file_urls.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/file_url.h"
#include "harvest/item_page_fixture.h"

namespace lansong {
namespace {

using testing::gbk;

TEST(DescriptionFileUrlsTest, TheRelativePictureAddressesBecomeFileUrlsAndNothingElseChanges) {
    const Text folder = gbk("\\srv\\保存\\job\\item\\宝贝描述\\");
    const Text here = fileUrlOf(folder + "A0.jpg");
    const Text main = fileUrlOf(gbk("\\srv\\保存\\job\\item\\主图及属性图\\1.jpg"));
    const Text mainAddress =
        relativeFileAddress(folder, gbk("\\srv\\保存\\job\\item\\主图及属性图\\1.jpg"));
    const struct {
        std::string description;
        std::string expected;  // LOCAL for A0.jpg's URL, MAIN for 1.jpg's
    } cases[] = {
        {"<img src=\"A0.jpg\">", "<img src=\"LOCAL\">"},
        {"<img src='A0.jpg' alt=x>", "<img src='LOCAL' alt=x>"},
        {"<img src=A0.jpg>", "<img src=LOCAL>"},
        {"<td background=\"A0.jpg\">", "<td background=\"LOCAL\">"},
        {"<p style=\"background:url(A0.jpg)\">", "<p style=\"background:url(LOCAL)\">"},
        {"<img src=\\\"A0.jpg\\\">", "<img src=\\\"LOCAL\\\">"},
        {"<img src=\"" + mainAddress + "\">", "<img src=\"MAIN\">"},
        {"<a href=\"A0.jpg\"><img src=\"A0.jpg\"></a>",
         "<a href=\"LOCAL\"><img src=\"LOCAL\"></a>"},
        // What is no relative address of a picture stays as the shop wrote it.
        {"<img src=\"http://img.example/A0.jpg\">", "<img src=\"http://img.example/A0.jpg\">"},
        {"<img src=\"//img.example/A0.jpg\">", "<img src=\"//img.example/A0.jpg\">"},
        {"<img src=\"/srv/A0.jpg\">", "<img src=\"/srv/A0.jpg\">"},
        {"<img src=\"file:///srv/A0.jpg\">", "<img src=\"file:///srv/A0.jpg\">"},
        {"<a href=\"shop.htm\">", "<a href=\"shop.htm\">"},
        {"<img src=\"A0.jpgx\">", "<img src=\"A0.jpgx\">"},
        {"<img src=\"A0.jpg?v=1\">", "<img src=\"A0.jpg?v=1\">"},
        {"<p>A0.jpg</p>", "<p>A0.jpg</p>"},
        {"<p>见A0.jpg</p>", "<p>见A0.jpg</p>"},
        {"<img src=\".jpg\">", "<img src=\".jpg\">"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string expected = gbk(c.expected);
        for (const auto& [mark, url] : {std::pair{"LOCAL", here}, std::pair{"MAIN", main}}) {
            for (std::size_t at; (at = expected.find(mark)) != std::string::npos;)
                expected.replace(at, std::string(mark).size(), url);
        }
        EXPECT_EQ(descriptionWithFileUrls(gbk(c.description), folder), expected) << c.description;
    }
}

}  // namespace
}  // namespace lansong
