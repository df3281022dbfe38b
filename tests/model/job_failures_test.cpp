#include "model/job_failures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

TEST(FailureRemedies, AWallOffersTheBrowserAndItsLoginOtherFailuresNothing) {
    const std::vector<FailureRemedy> wall = {FailureRemedy::openInBrowser,
                                             FailureRemedy::useBrowserLogin};
    const struct {
        Reason reason;
        std::vector<FailureRemedy> remedies;
    } cases[] = {
        {reasonOf(ReasonKind::notAnItemPage), wall},
        {reasonOf(ReasonKind::loginRequired), wall},
        {reasonOf(ReasonKind::verificationRequired), wall},
        {reasonOf(ReasonKind::httpStatus, 404), {}},
        {reasonOf(ReasonKind::refused), {}},
        {reasonOf(ReasonKind::diskFull), {}},
        {reasonOf(ReasonKind::fileMissing), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(remediesFor(c.reason), c.remedies) << utf8OfText(chineseWords(c.reason));
    }
    EXPECT_EQ(utf8OfText(remedyCaption(FailureRemedy::openInBrowser)), "在浏览器中打开");
    EXPECT_EQ(utf8OfText(remedyCaption(FailureRemedy::useBrowserLogin)), "使用浏览器的登录信息…");
}

TEST(FailureRemedies, OpenTheFailedAddressOrElseItsLineAndTheFirstFailureThatOffersThem) {
    const FailedItem picture{2, "http://a.cn/item.htm?id=1", "http://img.cn/a.jpg",
                             GBK_TEXT("HTTP 404"), reasonOf(ReasonKind::httpStatus, 404)};
    const FailedItem wall{3, "http://a.cn/item.htm?id=2", "http://a.cn/item.htm?id=2",
                          chineseWords(reasonOf(ReasonKind::notAnItemPage)),
                          reasonOf(ReasonKind::notAnItemPage)};
    const FailedItem file{4, "/home/u/list.csv", "/home/u/list.csv", GBK_TEXT("文件不存在"),
                          reasonOf(ReasonKind::fileMissing)};
    EXPECT_EQ(addressToOpen(picture), "http://img.cn/a.jpg");
    EXPECT_EQ(addressToOpen(FailedItem{5, "http://a.cn/p.htm?id=3", "/tmp/x/1.jpg", "", {}}),
              "http://a.cn/p.htm?id=3");
    // A wall names its own page: the login, where the browser passes it.
    EXPECT_EQ(addressToOpen(FailedItem{6,
                                       "http://a.cn/item.htm?id=4",
                                       "http://a.cn/item.htm?id=4",
                                       "",
                                       {ReasonKind::loginRequired, 0, "https://login.a.cn/?x=1"}}),
              "https://login.a.cn/?x=1");
    const std::vector<FailedItem> items = {picture, file, wall};
    EXPECT_EQ(firstOffering(items, FailureRemedy::openInBrowser), &items[2]);
    EXPECT_EQ(firstOffering({picture, file}, FailureRemedy::useBrowserLogin), nullptr);
}

// However long, a reason is listed and copied whole.
TEST(FailuresList, HoldsEveryReasonWhole) {
    const Text reason = chineseWords(reasonOf(ReasonKind::notAnItemPage)) +
                        GBK_TEXT("，请在浏览器中登录后再试一次，这一句很长很长很长很长很长很长");
    const JobFailures failures{"/tmp/job",
                               {{1, "http://a.cn/item.htm?id=9", "http://a.cn/item.htm?id=9",
                                 reason, reasonOf(ReasonKind::notAnItemPage)}}};
    const Text listed = failuresListText(failures);
    EXPECT_NE(findText(listed, reason), -1) << utf8OfText(listed);
}

}  // namespace
}  // namespace lansong
