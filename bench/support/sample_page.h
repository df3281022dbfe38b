// A synthetic item page for the benchmarks: GBK HTML of the shape the item pages have (markup,
// inline style and script, Chinese titles and property names, hundreds of picture addresses).
// The same size always gives the same bytes, so figures from different runs compare.
#pragma once

#include <cstddef>

#include "foundation/text.h"

namespace lansong {

// About `approximateBytes` of page (within a few kilobytes). Holds the markers the harvest and
// the record builder look for: "<title>", "tb-selected" ... "</ul>" with "_60x60q90.jpg"
// thumbnails, "<li data-value=\"" pieces with "background:url(", "skuMap", "品牌:", "型号:",
// "region\" value=\"", "&yen;", "shopId=", "data-nick=\"", and "descUrl\":\"" in the closing
// script. It never holds "g_config.dynamicScript(", and its only 0x5C bytes are second bytes
// of Chinese characters.
Text samplePage(std::size_t approximateBytes = 500 * 1024);

}  // namespace lansong
