#include "jobs/line_kinds.h"

namespace lansong {

LineKind classifyLine(const Text& line) {
    struct Ending {
        const char* suffix;
        LineKind kind;
    };
    static constexpr Ending kEndings[] = {
        {"_.webp", LineKind::DirectPicture}, {".jpg", LineKind::DirectPicture},
        {".gif", LineKind::DirectPicture},   {".png", LineKind::DirectPicture},
        {".csv", LineKind::DataPackageFile},
    };
    for (const Ending& ending : kEndings) {
        const Text suffix = ending.suffix;
        if (rightText(line, textLength(suffix)) == suffix) return ending.kind;
    }
    return line.empty() ? LineKind::Empty : LineKind::ItemPage;
}

}  // namespace lansong
