// A line's kind by its ending (see line_kinds.h).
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
    const Text lowered = asciiLowered(line);
    if (lowered.rfind("http://", 0) != 0 && lowered.rfind("https://", 0) != 0) {
        for (const char* saved : {".html", ".htm", ".mhtml", ".mht"}) {
            const Text suffix = saved;
            if (rightText(lowered, textLength(suffix)) == suffix) return LineKind::SavedPage;
        }
    }
    return line.empty() ? LineKind::Empty : LineKind::ItemPage;
}

}  // namespace lansong
