#include "package/item_record.h"
#include "sites/classic/classic_record.h"
#include "sites/site_rules.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/clock.h"
#include "package/package_test_bed.h"

namespace lansong {
namespace {

using testing::gbk;

const Text kTaobaoAddress = "http://item.taobao.com/item.htm?spm=a1z10&id=520123&ns=1";
const Text kAlibabaAddress = "http://detail.1688.com/offer/520123.html";

// Hooks that record what the builder asks for and fetch nothing.
struct RecordingHooks {
    std::vector<Text> statuses;
    std::vector<std::pair<Text, Text>> pictures;  // address, name
    std::vector<Text> fetched;
    Text description;
    Bytes fetchBody;

    // The hooks capture this object, so it must outlive them and stay where it is while a record
    // is built.
    ItemRecordHooks hooks() {
        ItemRecordHooks h;
        h.showStatus = [this](const Text& message) { statuses.push_back(message); };
        h.takeDescription = [this] { return description; };
        h.fetch = [this](const Text& address) {
            fetched.push_back(address);
            return fetchBody;
        };
        h.storePicture = [this](const Text& address, const Text& name) {
            pictures.emplace_back(address, name);
        };
        // Single digits in every part but the year show that the timestamp columns are written
        // without leading zeros, as 2014-3-5 8:7:9.
        h.now = [] { return DateTime{2014, 3, 5, 8, 7, 9}; };
        return h;
    }
};

// Column `n` (1-based) of a built record.
const RecordValue& column(const RecordValues& values, int n) {
    // at() makes a column beyond the record's end throw, and n = 0 too, since -1 becomes a huge
    // index.
    return values.at(static_cast<std::size_t>(n - 1));
}

class ItemRecordTest : public ::testing::Test {
protected:
    // Runs the whole builder with the recording hooks; what it asked for can be read from recorder
    // afterwards. The item number is passed in and not taken from the address, so it is empty
    // unless a test gives one.
    RecordValues build(const Text& page, const Text& address = kTaobaoAddress,
                       const Text& itemId = Text()) {
        return buildItemRecord({page, address, itemId}, recorder.hooks());
    }

    RecordingHooks recorder;
};

TEST_F(ItemRecordTest, GatesOnTheLadderPriceAndTheAddress) {
    EXPECT_TRUE(exportsRecord("<div class=\"price-title\">"));
    EXPECT_FALSE(exportsRecord("<div class=\"price-title ladder-1\">"));
    EXPECT_TRUE(isExportableAddress(kTaobaoAddress));
    EXPECT_TRUE(isExportableAddress(kAlibabaAddress));
    // The 1688 site counts only under its detail host, and the id parameter of the next address
    // only in lower case.
    EXPECT_FALSE(isExportableAddress("http://www.1688.com/offer/520123.html"));
    EXPECT_FALSE(isExportableAddress("http://item.taobao.com/item.htm?ID=520123"));
}

TEST_F(ItemRecordTest, TitleLosesSiteSuffixesDotsAndHyphensButKeepsSlashes) {
    EXPECT_EQ(exportTitle(gbk("<title>A-B/C\\D...-淘宝网</title>")), gbk("AB/C\\D"));
    EXPECT_EQ(exportTitle(gbk("<title>新款-tmall.com天猫</title>")), gbk("新款"));
    // The quote is left alone here; doubling it is the work of csvRecord.
    EXPECT_EQ(exportTitle("<title>x\"y</title>"), "x\"y");
    EXPECT_EQ(exportTitle("no title"), "");
}

TEST_F(ItemRecordTest, PriceByPageKindWithRangesCutToTheirLowerEnd) {
    // The page's marker decides what a missing price becomes: empty on a descUrl page, 0 on the
    // page with neither marker. A range is cut at the hyphen between spaces, so 38.00 - 58.00
    // gives 38.00.
    const std::pair<Text, Text> cases[] = {
        {"descUrl <span>&yen;38.00 - 58.00</span>", "38.00"},
        {"descUrl <span>&yen;38.00</span>", "38.00"},
        {"descUrl, but no price", ""},
        {"g_config.dynamicScript( <em class=\"tb-rmb-num\">12.50 - 20.00</em>", "12.50"},
        {"<strong class=\"price\">9.90</strong>", "9.90"},
        {"<strong>9.90</strong>", "0"},
        {"descUrl <span>&yen;38.00-58.00</span>", "38.00-58.00"},  // the range needs its spaces
    };
    for (const auto& [page, price] : cases) EXPECT_EQ(priceText(page), price) << page;
}

TEST_F(ItemRecordTest, LocationByPageKind) {
    // The next two page kinds carry the location themselves, so a fetch that returns no bytes must
    // not matter.
    const auto fetchNothing = [](const Text&) { return Bytes(); };
    EXPECT_EQ(
        locationText(gbk("descUrl <input name=\"region\" value=\"浙江杭州\" />"), fetchNothing),
        gbk("浙江杭州"));
    EXPECT_EQ(locationText(gbk("<span class=\"delivery-addr\">浙江 杭州 </span>"), fetchNothing),
              gbk("浙江杭州"));

    std::vector<Text> asked;
    const Text script = gbk("{stock:1,location:'广东深圳',sold:2}");
    const auto fetchScript = [&](const Text& address) {
        asked.push_back(address);
        return Bytes(script.begin(), script.end());
    };
    // This kind names a script in var b, and the location is read from the fetched script, between
    // the quotes after location:.
    EXPECT_EQ(locationText("g_config.dynamicScript(\"x\");{var b=\"http://h/s.js\";", fetchScript),
              gbk("广东深圳"));
    // Exactly one request, with the address as the page writes it.
    EXPECT_EQ(asked, std::vector<Text>{"http://h/s.js"});
}

TEST_F(ItemRecordTest, SalesCombinationsNewestFirstWithStockAsWritten) {
    const Text page =
        "skuMap\":{\";1627207:28341;\":{\"price\":\"38.00\",\"stock\":\"5\"},\r\n"
        "  \";1627207:28342;\":{\"price\" : \"58.00\",\"stock\":7}}, url:\"http://x/\"";
    // Each combination is written as price, colon, stock, two colons, then its property pairs and
    // a semicolon. The stock is copied with its quotes if the page has them: "5" keeps them, 7 has
    // none. The last combination on the page comes first.
    EXPECT_EQ(skuListText(page), "58.00:7::1627207:28342;38.00:\"5\"::1627207:28341;");
    EXPECT_EQ(skuListText("no map"), "");
}

TEST_F(ItemRecordTest, BrandAndModelWithoutSpacesAndWithReferencesDecoded) {
    // The brand stands as two decimal character references, which must come out as GBK characters,
    // with the &nbsp; before them gone.
    const Text page = gbk("<li>品牌:&nbsp;&#21346;&#26494;</li><li>型号:&nbsp; LS-01 </li>");
    EXPECT_EQ(brandText(page), gbk("卢松"));
    EXPECT_EQ(modelText(page), "LS-01");
    EXPECT_EQ(brandText("none"), "");
    EXPECT_EQ(modelText("none"), "");
}

TEST_F(ItemRecordTest, SellerNickIsDecodedExceptOn1688) {
    const Text page = "<div data-nick=\"%E5%B0%8F%E6%98%8E\">";
    // The page writes the nick as percent-encoded UTF-8, three bytes for each of these characters,
    // so it has to be decoded and then converted to GBK. The 1688 case below keeps the encoded
    // text.
    EXPECT_EQ(sellerNick(page, kTaobaoAddress), gbk("小明"));
    EXPECT_EQ(sellerNick(page, kAlibabaAddress), "%E5%B0%8F%E6%98%8E");
    EXPECT_EQ(sellerNick(gbk("<div data-nick=\"&nbsp;小明 \">"), kTaobaoAddress), gbk("小明"));
    EXPECT_EQ(sellerNick("<div>", kTaobaoAddress), "");
}

TEST_F(ItemRecordTest, SubtitleLosesEverySpaceTabAndLineBreak) {
    EXPECT_EQ(subtitleText(gbk("<p class=\"tb-subtitle\">&nbsp;买一 送一\t包邮\r\n 快 </p>")),
              gbk("买一送一包邮快"));
    // Without a tb-subtitle paragraph the first paragraph stands in: " a b " gives ab, and the c
    // of the second is not taken.
    EXPECT_EQ(subtitleText("<div><p> a b </p><p class=\"x\">c</p>"), "ab");
    EXPECT_EQ(subtitleText("<div>nothing</div>"), "");
}

TEST_F(ItemRecordTest, AnyPageGivesFiftyEightColumns) {
    // Empty pages and markers with nothing usable after them. The count must hold even then,
    // because a column is known by its position alone and a missing one would shift all that
    // follow.
    for (const Text& page : {Text(), Text("descUrl"), Text("g_config.dynamicScript(x"),
                             gbk("<li data-value=\"a\"<li data-value=\"品牌:")}) {
        EXPECT_EQ(build(page).size(), 58u) << page;
    }
}

TEST_F(ItemRecordTest, FixedColumnsAndTimestamps) {
    recorder.description = "<p class=\"x\">d</p>";
    // The page has no markers, so the table below mixes constants with fallbacks. Column 22, for
    // example, is 1:0 here but lists the property values once a page has some; column 37 is the
    // item number passed in.
    const RecordValues values = build("plain page", kTaobaoAddress, "520123");
    const std::vector<std::pair<int, RecordValue>> expected = {
        {2, {"0", false}},
        {3, {"0", false}},
        {4, {"0", false}},
        {7, {"1", false}},
        {8, {"0", false}},
        {9, {"0", true}},
        {10, {"1000", false}},
        {13, {"0.1", false}},
        {15, {"0.1", false}},
        {19, {"1", false}},
        {20, {"2014-3-5 8:7:9", true}},
        {21, {"<p class=\"x\">d</p>", true}},
        {22, {"1:0", true}},
        {25, {"2014-3-5 8:7:9", true}},
        {26, {"200", true}},
        {27, {"", true}},
        {29, {"", true}},
        {30, {"", true}},
        {32, {"20000", true}},
        {34, {"", true}},
        {36, {"0", false}},
        {37, {"520123", false}},
        {40, {"", false}},
        {42, {"20", false}},
        {43, {"248", false}},
        {47, {"-1", false}},
        {54, {"", true}},
        {56, {";", false}},
        {57, {"1", false}},
        {58, {"", true}},
    };
    for (const auto& [n, value] : expected) {
        EXPECT_EQ(column(values, n).value, value.value) << "column " << n;
        // The flag matters even for an empty value: csvRecord writes a quoted one as two quotes
        // and a bare one as nothing.
        EXPECT_EQ(column(values, n).quoted, value.quoted) << "column " << n;
    }
}

TEST_F(ItemRecordTest, CategoryAndShopOnPagesWithADescriptionMarker) {
    // The category starts after the %5f and ends at the &, so 16%5f50010850&v=1 gives 50010850;
    // the shop number ends at the semicolon.
    const RecordValues values = build("descUrl cat=16%5f50010850&v=1 shopId=573;x");
    EXPECT_EQ(column(values, 2).value, "50010850");
    EXPECT_FALSE(column(values, 2).quoted);
    EXPECT_EQ(column(values, 3).value, "573");
    // A shop number found on the page is quoted, whereas the 0 that stands for a missing one is
    // bare.
    EXPECT_TRUE(column(values, 3).quoted);
    EXPECT_EQ(column(values, 4).value, "0");
}

TEST_F(ItemRecordTest, PropertyValuesAndNamesInReversePageOrder) {
    const RecordValues values = build(
        "<li data-value=\"p:1\" title=\"red\"><a>x</a></li>"
        "<li data-value=\"p:2\"><a><span>blue</span></a></li>"
        "<li data-value=\"p:3\"><a>no name</a></li>");
    EXPECT_EQ(column(values, 22).value, "p:3;p:2;p:1;");
    // Column 22 takes every value, but column 35 only those with a name, from the title or the
    // inner span. p:3 has neither and is left out.
    EXPECT_EQ(column(values, 35).value, "p:2:blue;p:1:red;");
    // The text begins with the closing bracket of the item counter; the finished status line has
    // the opening part, such as （1/1, in front of it.
    EXPECT_EQ(recorder.statuses, std::vector<Text>{gbk("）正在分析CSV数据包的主图及属性图中……")});
}

TEST_F(ItemRecordTest, OnA1688AddressBrandModelAndCombinationsAreEmptyButTheModelColumnStays) {
    const Text page =
        gbk("<li>品牌:罗松</li><li>型号:LS-01</li>skuMap\":{\";1:2;\":{\"price\":\"3\","
            "\"stock\":4}}http://");
    const RecordValues taobao = build(page, kTaobaoAddress);
    EXPECT_EQ(column(taobao, 31).value, "3:4::1:2;");
    // Brand, the word for model and the model each end in a semicolon. On the 1688 address the
    // whole column is empty, not just its parts.
    EXPECT_EQ(column(taobao, 33).value, gbk("罗松;型号;LS-01;"));
    EXPECT_EQ(column(taobao, 34).value, "LS-01");

    const RecordValues alibaba = build(page, kAlibabaAddress);
    EXPECT_EQ(column(alibaba, 31).value, "");
    EXPECT_EQ(column(alibaba, 33).value, "");
    EXPECT_EQ(column(alibaba, 34).value, "LS-01");
}

TEST_F(ItemRecordTest, AModelHoldingABraceBecomesOneSpaceInItsColumnOnly) {
    const RecordValues values = build(gbk("<li>型号:{x}</li>"));
    // The page has no brand, so the text starts with a bare semicolon. The brace rule does not
    // reach this column: {x} stays here while column 34 holds one space.
    EXPECT_EQ(column(values, 33).value, gbk(";型号;{x};"));
    EXPECT_EQ(column(values, 34).value, " ");
}

TEST_F(ItemRecordTest, TheDescriptionIsTakenOnceAfterThePrice) {
    int taken = 0;
    ItemRecordHooks hooks = recorder.hooks();
    // Replaces the recorder's hook with one that counts, so a builder that asked for the
    // description again would be caught.
    hooks.takeDescription = [&] {
        ++taken;
        return Text("d");
    };
    const RecordValues values = buildItemRecord({"page", kTaobaoAddress, ""}, hooks);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(column(values, 21).value, "d");
}

}  // namespace
}  // namespace lansong
