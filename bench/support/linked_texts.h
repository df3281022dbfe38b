// The texts an item page links to, for the benchmarks: its description and its style sheets.
// The same arguments always give the same bytes, so figures from different runs compare.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/text.h"

namespace lansong {

// About 30 KB of GBK description as shops write them, wrapped in "var desc='" ... "';":
// paragraphs, linked pictures on `pictureHost` (about 75 of them), small tables.
Text sampleDescription(const std::string& pictureHost);

// About 12 KB of style sheet of the kind item pages link to: sprite and background rules whose
// url(...) names absolute "http://" pictures on `pictureHost` (60 of them, quoted or not, some
// with a "_30x30.jpg" thumbnail ending), beside protocol-relative, https and data addresses that
// the harvest does not take. `seed` varies the picture names, so that style sheets of different
// seeds name different pictures.
Text sampleStyleSheet(const std::string& pictureHost, std::uint64_t seed);

}  // namespace lansong
