#include "support/old_shape_item.h"

#include "foundation/edge_encoding.h"

namespace lansong::testing {

OldShapeItem oldShapeItem(const std::string& base, const std::string& title,
                          const std::vector<std::string>& mains, const std::string& description,
                          const std::vector<std::string>& details) {
    std::string page =
        "<html><head><title>" + title + "-淘宝网</title></head><body><ul class=\"tb-thumb\"><li>";
    for (const std::string& m : mains) {
        page += "<img src=\"" + base + "/img/" + m + ".jpg_60x60q90.jpg\" />";
    }
    page += "</ul><script>var g_config = {\"descUrl\":\"" + base + description +
            "\"};</script></body></html>";
    std::string desc = "var desc='<p>";
    for (const std::string& d : details) desc += "<img src=\"" + base + "/img/" + d + ".jpg\" />";
    desc += "</p>';";
    return OldShapeItem{textOfUtf8(page), textOfUtf8(desc)};
}

}  // namespace lansong::testing
