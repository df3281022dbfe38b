// The province and city of a location text (see location_split.h).
#include "package/location_split.h"

#include <vector>

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

constexpr int kShortCut = 4;  // two Chinese characters

// The province-level divisions of China as shops write them: short names, with "省" or "市",
// and the full names of the autonomous regions and special administrative regions.
const std::vector<Text>& provinceNames() {
    static const std::vector<Text> names = [] {
        const char* shortNames[] = {"北京", "天津",   "上海", "重庆", "河北", "山西", "辽宁",
                                    "吉林", "黑龙江", "江苏", "浙江", "安徽", "福建", "江西",
                                    "山东", "河南",   "湖北", "湖南", "广东", "海南", "四川",
                                    "贵州", "云南",   "陕西", "甘肃", "青海", "台湾", "内蒙古",
                                    "广西", "西藏",   "宁夏", "新疆", "香港", "澳门"};
        const char* fullNames[] = {
            "北京市",         "天津市",           "上海市",         "重庆市",         "河北省",
            "山西省",         "辽宁省",           "吉林省",         "黑龙江省",       "江苏省",
            "浙江省",         "安徽省",           "福建省",         "江西省",         "山东省",
            "河南省",         "湖北省",           "湖南省",         "广东省",         "海南省",
            "四川省",         "贵州省",           "云南省",         "陕西省",         "甘肃省",
            "青海省",         "台湾省",           "内蒙古自治区",   "广西壮族自治区", "西藏自治区",
            "宁夏回族自治区", "新疆维吾尔自治区", "香港特别行政区", "澳门特别行政区"};
        std::vector<Text> all;
        for (const char* name : shortNames) all.push_back(textOfUtf8(name));
        for (const char* name : fullNames) all.push_back(textOfUtf8(name));
        return all;
    }();
    return names;
}

// The byte positions at which characters start, and the length at the end.
std::vector<std::size_t> characterStarts(const Text& text) {
    std::vector<std::size_t> starts;
    for (std::size_t p = 0; p < text.size(); p += characterLength(text, p)) {
        starts.push_back(p);
    }
    starts.push_back(text.size());
    return starts;
}

// The leading and the trailing whole characters of at most four bytes each.
Location byBytes(const Text& text) {
    const std::vector<std::size_t> starts = characterStarts(text);
    std::size_t head = 0;
    for (const std::size_t p : starts) {
        if (p <= static_cast<std::size_t>(kShortCut)) head = p;
    }
    std::size_t tail = text.size();
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        if (text.size() - *it <= static_cast<std::size_t>(kShortCut)) tail = *it;
    }
    return {text.substr(0, head), text.substr(tail)};
}

}  // namespace

Location splitLocation(const Text& location) {
    const Text text = trimText(location);
    const int space = findText(text, " ");
    if (space != -1) {
        return {trimText(leftText(text, space - 1)),
                trimText(midText(text, space + 1, textLength(text)))};
    }
    if (textLength(text) <= kShortCut) return {text, text};
    std::size_t longest = 0;
    for (const Text& name : provinceNames()) {
        if (name.size() > longest && text.compare(0, name.size(), name) == 0) {
            longest = name.size();
        }
    }
    if (longest == text.size()) return {text, text};
    if (longest > 0) return {text.substr(0, longest), text.substr(longest)};
    return byBytes(text);
}

}  // namespace lansong
