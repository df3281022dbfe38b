#include "support/hostile_description.h"

namespace lansong::testing {

std::string hostileDescription(const std::string& picture, const std::string& beacon) {
    const std::string& b = beacon;
    return "<p>宝贝描述</p><p><img src=\"" + picture + "\"></p>" + "<script>location='" + b +
           "script'</script>" + "<script src=\"" + b + "script-source\"></script>" +
           "<img src=\"missing.png\" onerror=\"location='" + b + "onerror'\">" +
           "<svg onload=\"location='" + b + "onload'\"></svg>" +
           "<input autofocus onfocus=\"location='" + b + "onfocus'\">" +
           "<div onmouseover=\"location='" + b + "onmouseover'\">hover</div>" +
           "<a href=\"javascript:location='" + b + "javascript'\">link</a>" + "<iframe src=\"" + b +
           "iframe\"></iframe>" + "<object data=\"" + b + "object\"></object>" + "<embed src=\"" +
           b + "embed\">" + "<meta http-equiv=\"refresh\" content=\"1;url=" + b + "refresh\">" +
           "<form action=\"" + b + "form\"><button autofocus>send</button></form>" +
           "<link rel=\"stylesheet\" href=\"" + b + "style\">" + "<img src=\"" + b +
           "remote-picture\">" + "<base href=\"" + b + "base/\">" +
           "<img src=\"relative-picture\">";
}

const std::vector<std::string>& hostileMarkup() {
    static const std::vector<std::string> markup = {
        "<script",     "onerror", "onload",  "onfocus", "onmouseover",
        "javascript:", "<iframe", "<object", "<embed",  "http-equiv=\"refresh\"",
        "<form",       "<base"};
    return markup;
}

}  // namespace lansong::testing
