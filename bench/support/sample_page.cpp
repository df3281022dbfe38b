/*
 * Writes a synthetic shop item page in GBK, close to a requested size, from a seeded generator and
 * a fixed vocabulary. A page writer draws the ids and title first, then appends the sections in
 * document order to one buffer: fixed parts, random filler blocks until little room is left, and a
 * closing part that pads with links. The sections share one random stream, so an extra draw
 * anywhere changes what follows it. They also share open HTML elements, so their order is part of
 * the markup.
 */
#include "support/sample_page.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

// splitmix64: fully specified, unlike the standard distributions, so every build makes the
// same page.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // The state moves by a fixed step and the mixing works on a copy, so the scrambled output
    // never feeds back into the state. Unsigned overflow wraps, as the algorithm needs.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must not be zero, since the remainder would be undefined.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // chance(70) is true for draws 0 to 69; chance(0) is never true and chance(100) always is.
    bool chance(unsigned percent) { return below(100) < percent; }

    // Returns a reference into the list, so the list must outlive its use, and it must not be
    // empty.
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }

    // Takes one draw per character, so changing a length shifts the rest of the page. A result of
    // digits() may start with zero, which is why the seller and item ids put fixed digits in
    // front.
    std::string characters(std::string_view alphabet, std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) out += alphabet[below(alphabet.size())];
        return out;
    }
    std::string digits(std::size_t count) { return characters("0123456789", count); }
    std::string alphanumerics(std::size_t count) {
        return characters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", count);
    }
    std::string hex(std::size_t count) { return characters("0123456789abcdef", count); }

private:
    std::uint64_t state_;
};

// The views are needed just for the call; the returned texts own their converted bytes.
std::vector<Text> gbkList(std::initializer_list<std::string_view> utf8) {
    std::vector<Text> out;
    for (std::string_view item : utf8) out.push_back(textOfUtf8(item));
    return out;
}

// The Chinese of the page, converted once. Some words are written with traditional characters
// whose GBK second byte is 0x5C or 0x5D (錦 E5 5C, 綸 BE 5D, 誠 D5 5C, 郵 E0 5D, 運 DF 5C,
// 沒 9B 5D, 薦 CB 5D, 衆 D0 5C), as shops in Hong Kong and Taiwan write them, so that a byte
// search for a backslash or a closing bracket meets false hits inside characters.
struct Vocabulary {
    std::vector<Text> titleWords = gbkList({
        "2024夏季新款", "女装",   "韩版",   "宽松", "显瘦",     "百搭",   "纯棉", "短袖",
        "T恤",          "连衣裙", "中长款", "雪纺", "衬衫",     "学生",   "休闲", "套装",
        "时尚",         "潮流",   "气质",   "复古", "高腰",     "阔腿裤", "针织", "开衫",
        "外套",         "錦綸",   "推薦",   "誠品", "包郵",     "冰丝",   "防晒", "薄款",
        "小个子",       "法式",   "碎花",   "长裙", "衆人推薦", "棉襖",
    });
    // The position in this list sets a colour's id, in the colour choices as well as in the price
    // table. Twelve colours and seven sizes make 84 price entries.
    std::vector<Text> colours = gbkList({
        "黑色",
        "白色",
        "杏色",
        "藏青色",
        "焦糖色",
        "雾霾蓝",
        "豆沙粉",
        "卡其色",
        "酒紅色",
        "牛仔藍",
        "米白色",
        "燕麦色",
    });
    std::vector<Text> sizes = gbkList({"S", "M", "L", "XL", "XXL", "3XL", "均码"});
    // Order matters here: entry 0 labels the size choice, entry 1 the colour choice, and the
    // attribute list takes the names from entry 2 on.
    std::vector<Text> propertyNames = gbkList({
        "尺码",
        "颜色分类",
        "面料",
        "成分含量",
        "风格",
        "适用年龄",
        "袖长",
        "领型",
        "图案",
        "上市年份季节",
        "材质成分",
        "衣长",
        "版型",
        "運費",
        "货号",
    });
    // Values are drawn without regard to the property name, so a pair need not make sense.
    std::vector<Text> propertyValues = gbkList({
        "錦綸",
        "聚酯纤维",
        "棉95% 聚氨酯弹性纤维(氨纶)5%",
        "通勤",
        "25-29周岁",
        "短袖",
        "圆领",
        "纯色",
        "2024年夏季",
        "韩版",
        "长袖",
        "V领",
        "碎花",
        "常规款",
        "宽松型",
        "包郵",
        "沒有",
    });
    std::vector<Text> shopLines = gbkList({
        "本店所有商品均为实物拍摄，欢迎选购",
        "誠信經營，假一賠十",
        "七天无理由退换货，赠送運費險",
        "如有质量问题请联系客服，我们会第一时间为您处理",
        "感谢您的光临，收藏店铺有惊喜",
        "全场满99元包郵",
        "新品推薦",
        "工厂直销，品质保证",
        "发货时间：付款后48小时内",
    });
    // Phrases carry no punctuation of their own; sentence() adds the commas and the full stop.
    std::vector<Text> reviewLines = gbkList({
        "质量很好",
        "面料舒服",
        "穿着很显瘦",
        "物流很快",
        "包装完好",
        "颜色和图片一样",
        "沒有色差",
        "客服態度很好",
        "推薦購買",
        "尺码标准",
        "性价比很高",
        "已经是第二次购买了",
        "做工精细",
        "线头有点多",
        "洗了一次没有褪色",
        "誠心推薦給大家",
        "衆望所歸",
    });
    std::vector<Text> navWords = gbkList({
        "首页",
        "所有宝贝",
        "新品上架",
        "连衣裙",
        "T恤",
        "衬衫",
        "裤装",
        "外套",
        "清仓特价",
        "会员专享",
        "店铺动态",
    });
    Text monthlySales = textOfUtf8("月销");
    Text saleUnit = textOfUtf8("笔");
    Text selected = textOfUtf8("已选中");
    Text taobaoSuffix = textOfUtf8("-淘宝网");
    Text brandLabel = textOfUtf8("品牌:");
    Text modelLabel = textOfUtf8("型号:");
    Text brand = textOfUtf8("錦瑟年華");
    Text region = textOfUtf8("浙江杭州");
    Text shopName = textOfUtf8("錦瑟年華誠品女装店");
    Text reviewsTitle = textOfUtf8("累计评论");
    Text recommendTitle = textOfUtf8("看了又看");
    Text detailTitle = textOfUtf8("宝贝详情");
    Text fullStop = textOfUtf8("。");
    Text comma = textOfUtf8("，");
    // Kept in UTF-8, unlike the other texts, because the page carries it as percent-encoded UTF-8
    // bytes.
    std::string nickUtf8 = "錦瑟年華旗艦店";
};

// Built on the first call and kept until the program ends, so a writer can hold a reference and
// later pages skip the conversion.
const Vocabulary& vocabulary() {
    static const Vocabulary words;
    return words;
}

// Escapes each byte, plain letters included: the first character of the nick, bytes E9 8C A6,
// becomes "%E9%8C%A6".
std::string percentEncoded(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        // Without the cast, a byte such as E9 could be negative where char is signed, and the
        // shift would give a negative index into the digit table.
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

// Serves for one page. Each section method appends to the same buffer, and some leave elements
// open for a later section to close.
class PageWriter {
public:
    PageWriter(std::size_t approximateBytes, std::uint64_t seed)
        : target_(approximateBytes), random_(seed), words_(vocabulary()) {
        // The ids and the title are drawn once and stored because several sections repeat them:
        // the seller id has 13 digits, the item id 12 and the shop id 9.
        sellerId_ = "22" + random_.digits(11);
        itemId_ = "6" + random_.digits(11);
        shopId_ = random_.digits(9);
        title_ = makeTitle(9);
        // The spare 16 KB leaves room for the last block to run past the target without moving the
        // buffer.
        page_.reserve(approximateBytes + 16 * 1024);
    }

    // Call it once per writer: the buffer is moved out at the end. The fixed sections are written
    // whatever the target, so a very small target gives a larger page. For a target of 100000
    // bytes, filler blocks are added while the page is below 96928.
    Text write() {
        head();
        shopHeader();
        itemInfo();
        gallery();
        saleProperties();
        skuScript();
        attributes();
        // The closing part is a few kilobytes; the middle fills the page up to the size asked.
        constexpr std::size_t kTailBytes = 3 * 1024;
        while (page_.size() + kTailBytes < target_) fillerBlock();
        tail();
        return std::move(page_);
    }

private:
    // Copies the view before returning, so callers may pass a temporary string. Line ends are CRLF
    // and count towards the page size.
    void line(std::string_view s) {
        page_ += s;
        page_ += "\r\n";
    }

    // A picture on the picture server, as the pages name them.
    std::string picture(std::string_view scheme, std::string_view suffix) {
        // The scheme brings its own slashes, and the suffix follows a complete ".jpg" name:
        // "_50x50.jpg" gives an ending of ".jpg_50x50.jpg", while an empty suffix leaves the plain
        // picture. Each call draws a new name.
        return std::string(scheme) + "img.alicdn.com/imgextra/i" +
               std::to_string(1 + random_.below(4)) + "/" + sellerId_ + "/O1CN01" +
               random_.alphanumerics(16) + "_!!" + sellerId_ + ".jpg" + std::string(suffix);
    }

    // Words are joined without a separator and may repeat.
    Text makeTitle(std::size_t wordCount) {
        Text title;
        for (std::size_t i = 0; i < wordCount; ++i) title += random_.pick(words_.titleWords);
        return title;
    }

    // Commas go between phrases, so three phrases get two commas and a single one gets none; the
    // full stop is added in any case.
    Text sentence(std::size_t parts) {
        Text out;
        for (std::size_t i = 0; i < parts; ++i) {
            if (i > 0) out += words_.comma;
            out += random_.pick(words_.reviewLines);
        }
        return out + words_.fullStop;
    }

    // The whole part runs from 29 to 328 and the last decimal is fixed at zero: a draw of 100
    // followed by the digit 5 gives "129.50".
    std::string price() {
        return std::to_string(29 + random_.below(300)) + "." + random_.digits(1) + "0";
    }

    void head() {
        line("<!DOCTYPE html>");
        line("<html>");
        line("<head>");
        // The declared charset has to match the bytes that textOfUtf8 produced for the vocabulary.
        line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />");
        line("<title>" + title_ + words_.taobaoSuffix + "</title>");
        line("<meta name=\"keywords\" content=\"" + title_ + "\" />");
        line("<meta name=\"description\" content=\"" + random_.pick(words_.shopLines) + "\" />");
        line("<meta name=\"microscope-data\" content=\"pageId=" + random_.digits(10) +
             ";prototypeId=2;siteCategory=1;shopId=" + shopId_ + ";userid=" + sellerId_ + ";\" />");
        // The version may repeat among the four links; the six random characters in the last file
        // name are what tell their addresses apart.
        for (int i = 0; i < 4; ++i) {
            line("<link rel=\"stylesheet\" href=\"http://g.alicdn.com/tb/item-detail/1.0." +
                 std::to_string(random_.below(40)) + "/??css/item.css,css/tb-desc.css,css/" +
                 random_.alphanumerics(6) + ".css\" />");
        }
        line("<style>");
        for (int i = 0; i < 40; ++i) {
            // Holds no slashes because the text after it begins with them. About 70 in 100 rules
            // thus get an absolute address and the rest a protocol-relative one.
            const std::string scheme = random_.chance(70) ? "http:" : "";
            line(".tb-" + random_.alphanumerics(6) + " .icon-" + std::to_string(i) +
                 "{display:inline-block;width:" + std::to_string(12 + random_.below(60)) +
                 "px;height:" + std::to_string(12 + random_.below(40)) + "px;background:url(" +
                 scheme + "//img.alicdn.com/tps/i" + std::to_string(1 + random_.below(4)) + "/TB1" +
                 random_.alphanumerics(20) + "-" + std::to_string(10 + random_.below(90)) + "-" +
                 std::to_string(10 + random_.below(90)) + ".png) no-repeat 0 -" +
                 std::to_string(random_.below(200)) + "px;}");
        }
        line("</style>");
        line("<script>");
        // One operand has to be a std::string, since two string literals cannot be joined with a
        // plus sign.
        line("var g_page_config = {\"pageName\":\"item\",\"spm\":\"a220o.1000855\"," +
             std::string("\"assets\":\"//g.alicdn.com/tb/item-detail/1.0.12/\"};"));
        line("window.g_hb_monitor_st = +new Date();");
        line(
            "(function(w,d){var s=d.createElement('script');s.async=true;s.src='//g.alicdn.com/"
            "alilog/mlog/aplus_v2.js';d.getElementsByTagName('head')[0].appendChild(s);})(window,"
            "document);");
        line("</script>");
        line("</head>");
    }

    // Opens the body, which tail() closes; the two navigation elements are closed here.
    void shopHeader() {
        line("<body class=\"tb-item-body\">");
        line("<div id=\"J_SiteNav\" class=\"site-nav\"><div class=\"site-nav-bd\">");
        line("<div class=\"shop-name\" data-nick=\"" + percentEncoded(words_.nickUtf8) + "\">" +
             "<a href=\"//shop" + shopId_ + ".taobao.com\" target=\"_blank\">" + words_.shopName +
             "</a></div>");
        line("<ul class=\"shop-nav\">");
        for (const Text& word : words_.navWords) {
            line("  <li><a href=\"//shop" + shopId_ + ".taobao.com/category-" + random_.digits(10) +
                 ".htm\" target=\"_blank\">" + word + "</a></li>");
        }
        line("</ul>");
        line("<div class=\"shop-notice\">" + random_.pick(words_.shopLines) + "<br />" +
             random_.pick(words_.shopLines) + "</div>");
        line("</div></div>");
    }

    // Leaves two elements open: saleProperties() closes "tb-item-info" and tail() closes "detail".
    void itemInfo() {
        line("<div id=\"detail\" class=\"tb-detail-bd\">");
        line("<div class=\"tb-item-info\">");
        line("<h3 class=\"tb-main-title\" data-title=\"" + title_ + "\">" + title_ + "</h3>");
        line("<p class=\"tb-subtitle\">" + random_.pick(words_.shopLines) + "</p>");
        line("<div class=\"tb-price\"><span class=\"tb-rmb-num\">&yen;" + price() + " - " +
             price() + "</span></div>");
        line("<a class=\"tb-cat\" href=\"//list.taobao.com/itemlist/default.htm?cat=16%5f" +
             random_.digits(8) + "&viewIndex=1\">" + random_.pick(words_.navWords) + "</a>");
        line("<input type=\"hidden\" name=\"region\" value=\"" + words_.region + "\" />");
    }

    void gallery() {
        line("<ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">");
        for (int i = 0; i < 5; ++i) {
            // The first thumbnail is the selected one; the others get an empty class attribute.
            const std::string cls = i == 0 ? "tb-selected" : "";
            // The two picture() calls draw separately, so one entry names two different pictures,
            // each with its own thumbnail ending.
            line("  <li class=\"" + cls + "\" data-index=\"" + std::to_string(i) +
                 "\"><div class=\"tb-pic tb-s50\"><a href=\"#\"><img data-src=\"" +
                 picture("http://", "_50x50.jpg") + "\" src=\"" +
                 picture("http://", "_60x60q90.jpg") + "\" /></a></div></li>");
        }
        line("</ul>");
    }

    void saleProperties() {
        line("<dl class=\"J_Prop J_TMySizeProp tb-prop tb-clear\">");
        line("<dt class=\"tb-property-type\">" + words_.propertyNames[0] + "</dt>");
        line("<dd><ul data-property=\"" + words_.propertyNames[0] +
             "\" class=\"J_TSaleProp tb-clearfix\">");
        // Ids count up from the list position: "S" gets 20509:28314 and the seventh size
        // 20509:28320. skuScript() builds its keys from the same numbers, so change both together.
        for (std::size_t i = 0; i < words_.sizes.size(); ++i) {
            line("  <li data-value=\"20509:" + std::to_string(28314 + i) +
                 "\"><a href=\"javascript:;\"><span>" + words_.sizes[i] + "</span></a></li>");
        }
        line("</ul></dd></dl>");
        line("<dl class=\"J_Prop tb-prop tb-clear J_Prop_Color\">");
        line("<dt class=\"tb-property-type\">" + words_.propertyNames[1] + "</dt>");
        line("<dd><ul data-property=\"" + words_.propertyNames[1] +
             "\" class=\"J_TSaleProp tb-img tb-clearfix\">");
        for (std::size_t i = 0; i < words_.colours.size(); ++i) {
            // The swatch address stands unquoted inside url(...) in a style attribute, so the page
            // names pictures outside img elements too.
            line("  <li data-value=\"1627207:" + std::to_string(28341 + i) + "\" title=\"" +
                 words_.colours[i] + "\"><a href=\"javascript:;\" style=\"background:url(" +
                 picture("http://", "_30x30.jpg") + ") center no-repeat;\"><span>" +
                 words_.colours[i] + "</span><i>" + words_.selected + "</i></a></li>");
        }
        line("</ul></dd></dl>");
        // Closes "tb-item-info", which itemInfo() opened.
        line("</div>");
    }

    void skuScript() {
        line("<script>");
        line("Hub.config.set('sku', {");
        line("    valCartInfo : { itemId : '" + itemId_ +
             "', cartUrl : '//cart.taobao.com/cart.htm' },");
        line("    apiRelateMarket : '//tui.taobao.com/recommend?appid=16&count=4&itemid=" +
             itemId_ + "',");
        line("    valItemInfo : {");
        line("        defSelected : -1,");
        // The whole table is gathered in one string and written as a single line, which makes this
        // one of the long lines of the page.
        std::string skuMap = "        skuMap : {";
        for (std::size_t s = 0; s < words_.sizes.size(); ++s) {
            for (std::size_t c = 0; c < words_.colours.size(); ++c) {
                // The sum is zero just for the first pair, so a comma stands before each later
                // entry and none trails.
                if (s + c > 0) skuMap += ",";
                // The key has a semicolon at both ends and the size before the colour: s = 1 and c
                // = 2 give ";20509:28315;1627207:28343;". Stock runs from 0 to 499, so a pair can
                // be sold out.
                skuMap += "\";20509:" + std::to_string(28314 + s) +
                          ";1627207:" + std::to_string(28341 + c) + ";\":{\"price\":\"" + price() +
                          "\",\"stock\":\"" + std::to_string(random_.below(500)) +
                          "\",\"skuId\":\"4" + random_.digits(12) + "\",\"oversold\":false}";
            }
        }
        line(skuMap + "},");
        std::string memo = "        propertyMemoMap : {";
        for (std::size_t c = 0; c < words_.colours.size(); ++c) {
            if (c > 0) memo += ",";
            // Uses the colour ids of the choices above, so a key here leads to the same colour
            // name.
            memo += "\"1627207:" + std::to_string(28341 + c) + "\":\"" + words_.colours[c] + "\"";
        }
        line(memo + "}");
        line("    },");
        line("    sellerUrl : 'http://shop" + shopId_ + ".taobao.com'");
        line("});");
        line("</script>");
    }

    void attributes() {
        line("<div id=\"attributes\" class=\"attributes\">");
        line("<ul class=\"attributes-list\">");
        line("  <li title=\"&nbsp;" + words_.brand + "\">" + words_.brandLabel + "&nbsp;" +
             words_.brand + "</li>");
        line("  <li title=\"&nbsp;JS" + random_.digits(6) + "\">" + words_.modelLabel + "&nbsp;JS" +
             random_.digits(6) + "</li>");
        // Starts at 2 because the first two names are the size and colour choices that
        // saleProperties() has already written.
        for (std::size_t i = 2; i < words_.propertyNames.size(); ++i) {
            // Drawn once and held, so that the title attribute and the visible text agree.
            const Text& value = random_.pick(words_.propertyValues);
            line("  <li title=\"&nbsp;" + value + "\">" + words_.propertyNames[i] + ":&nbsp;" +
                 value + "</li>");
        }
        line("</ul>");
        line("</div>");
    }

    void recommendation() {
        // Id and title are kept in variables because each appears in several places of the entry.
        // The title has five to eight words.
        const std::string id = "6" + random_.digits(11);
        const Text title = makeTitle(5 + random_.below(4));
        line("<div class=\"tb-recommend-item\" data-id=\"" + id + "\">");
        line("  <a class=\"pic\" href=\"//item.taobao.com/item.htm?id=" + id +
             "\" target=\"_blank\"><img src=\"" + picture("https://", "_160x160q90.jpg") +
             "\" alt=\"" + title + "\" /></a>");
        line("  <p class=\"title\"><a href=\"//item.taobao.com/item.htm?id=" + id + "\" title=\"" +
             title + "\">" + title + "</a></p>");
        line("  <p class=\"price\"><em>&yen;</em>" + price() + "</p><p class=\"sale\">" +
             words_.monthlySales + " " + std::to_string(random_.below(5000)) + " " +
             words_.saleUnit + "</p>");
        line("</div>");
    }

    void review() {
        line("<div class=\"tb-rev-item\" data-id=\"" + random_.digits(12) + "\">");
        line("  <div class=\"tb-rev-content\">" + sentence(2 + random_.below(4)) + "</div>");
        line("  <div class=\"tb-rev-sku\">" + words_.propertyNames[1] + ":" +
             random_.pick(words_.colours) + "&nbsp;" + words_.propertyNames[0] + ":" +
             random_.pick(words_.sizes) + "</div>");
        // Gives 0 to 3; with none, the list element is left out instead of being written empty.
        const std::size_t pictures = random_.below(4);
        if (pictures > 0) {
            line("  <ul class=\"tb-rev-pics\">");
            for (std::size_t i = 0; i < pictures; ++i) {
                // Review pictures have their own path without the seller id, so picture() does not
                // fit here.
                line("    <li><img src=\"https://img.alicdn.com/bao/uploaded/i" +
                     std::to_string(1 + random_.below(4)) + "/O1CN01" + random_.alphanumerics(16) +
                     "_!!0-rate.jpg_40x40.jpg\" /></li>");
            }
            line("  </ul>");
        }
        // The month is 01 to 09 and the day 10 to 27, which keeps two digits each and a date that
        // exists in any month.
        line("  <span class=\"tb-r-date\">2024-0" + std::to_string(1 + random_.below(9)) + "-" +
             std::to_string(10 + random_.below(18)) + "</span>");
        line("</div>");
    }

    void detailStrip() {
        line("<div class=\"tb-desc-segment\"><p>" + sentence(1) + "</p>");
        for (int i = 0; i < 4; ++i) {
            // The address sits in the lazy-loading attribute and there is no src, so a reader that
            // looks at src alone finds no picture here.
            line("  <img class=\"desc-img\" align=\"absmiddle\" data-ks-lazyload=\"" +
                 picture("https://", "") + "\" width=\"750\" />");
        }
        line("</div>");
    }

    void dataScript() {
        line("<script>");
        line("KISSY.use('mod/rec-data', function(S, Rec) {");
        for (int i = 0; i < 6; ++i) {
            // Here the addresses and titles are inside script strings, not in markup.
            line("    Rec.add({\"itemId\":\"6" + random_.digits(11) + "\",\"pic\":\"" +
                 picture("https://", "") + "\",\"title\":\"" + makeTitle(4) + "\",\"price\":\"" +
                 price() + "\",\"url\":\"//item.taobao.com/item.htm?id=6" + random_.digits(11) +
                 "\"});");
        }
        line("    S.log('rec ' + Rec.size() + ' items');");
        line("});");
        line("</script>");
    }

    void fillerBlock() {
        // Of ten equal draws, 0 and 1 open a recommendation box if none is open. Otherwise they
        // join 2 to 4 in adding an entry, so entries come more often while a box is open. Then 5
        // to 7 give a review, 8 a picture strip and 9 a script.
        const std::size_t kind = random_.below(10);
        if (kind < 2 && !recommendOpen_) {
            // Writes just the heading; entries arrive with later draws, so a box may stay empty.
            line("<div class=\"tb-recommend\"><h4>" + words_.recommendTitle + "</h4>");
            recommendOpen_ = true;
        } else if (kind < 5) {
            recommendation();
        } else if (kind < 8) {
            // A review ends an open box first, so that it does not land inside it. Strips and
            // scripts leave the box open.
            if (recommendOpen_) line("</div>");
            recommendOpen_ = false;
            review();
        } else if (kind < 9) {
            detailStrip();
        } else {
            dataScript();
        }
    }

    void tail() {
        // Closes a box that the last filler blocks left open; the line after it closes "detail"
        // from itemInfo().
        if (recommendOpen_) line("</div>");
        line("</div>");
        line("<script>");
        line("var g_config = {");
        line("    \"appId\" : 1,");
        line("    \"itemId\" : \"" + itemId_ + "\",");
        line("    \"shopId\" : \"" + shopId_ + "\",");
        line("    \"sellerId\" : \"" + sellerId_ + "\",");
        // The folders are the first and second three digits of the item id: 612345678901 would
        // give "612/345/612345678901/". Kept in a variable because three description addresses use
        // it, and they must agree.
        const std::string descPath = itemId_.substr(0, 3) + "/" + itemId_.substr(3, 3) + "/" +
                                     itemId_ + "/TB1" + random_.alphanumerics(12) +
                                     ".desc%7Cvar%5Edesc%3Bsign%5E" + random_.hex(32) +
                                     "%3Blang%5Egbk%3Bt%5E17" + random_.digits(8);
        // The quote directly before the slashes matters to LoopbackSite, which looks for exactly
        // that form when it points the description at itself.
        line("    \"descUrl\" : \"//desc.alicdn.com/i6/" + descPath + "\",");
        line("    \"counterApi\" : \"//count.taobao.com/counter3?inc=ICVT_7_" + itemId_ +
             "&sign=" + random_.hex(40) + "&keys=DFX_200_1_" + itemId_ + ",ICVT_7_" + itemId_ +
             ",ICCP_1_" + itemId_ + ",SCCP_2_" + shopId_ + "\",");
        line("    \"rateCounterApi\" : \"//rate.taobao.com/detailCount.do?itemId=" + itemId_ +
             "\",");
        line("    \"toolbar\" : false,");
        line("    \"pic\" : \"" + picture("https://", "") + "\"");
        line("};");
        line("</script>");
        line("<script>");
        line("TShop.Setup({\"api\":{\"descUrl\":\"//desc.alicdn.com/i7/" + descPath +
             "\",\"fetchDcUrl\":\"//hdc1.alicdn.com/asyn.htm?pageId=" + random_.digits(10) +
             "&userId=" + sellerId_ + "\",\"httpsDescUrl\":\"//desc.alicdn.com/i7/" + descPath +
             "\"},\"itemDO\":{\"itemId\":\"" + itemId_ + "\",\"title\":\"" + title_ +
             "\",\"userId\":\"" + sellerId_ + "\"}});");
        line("</script>");
        // Site furniture that follows the item: footer links and tracking, pure ASCII.
        while (page_.size() + 400 < target_) {
            // Padding stops once fewer than 400 bytes are missing, which leaves room for the last
            // link and the closing lines. If the page is already that long, no link is written.
            line("<a href=\"//www.taobao.com/about/" + random_.alphanumerics(8) +
                 ".php\" target=\"_blank\" data-spm-click=\"gostr=/tbdetail;locaid=d" +
                 random_.digits(4) + "\">" + random_.alphanumerics(6) + "</a>");
        }
        line("<img src=\"//log.mmstat.com/v.gif?logtype=1&title=item&pre=" + itemId_ +
             "\" width=\"1\" height=\"1\" />");
        line("</body>");
        line("</html>");
    }

    // A goal, not a limit: the loops compare against it before adding a piece, and fixed parts
    // ignore it.
    std::size_t target_;
    // Must be set up before the constructor body runs, because the ids and the title are drawn
    // there.
    Random random_;
    const Vocabulary& words_;
    Text page_;
    std::string sellerId_;
    std::string itemId_;
    std::string shopId_;
    Text title_;
    // True while a recommendation box lacks its closing tag; fillerBlock() and tail() rely on it
    // to keep the elements balanced.
    bool recommendOpen_ = false;
};

}  // namespace

Text samplePage(std::size_t approximateBytes) {
    // The seed is fixed, so the requested size is the one thing a caller can vary.
    return PageWriter(approximateBytes, 0x4C616E736F6E67ULL).write();
}

}  // namespace lansong
