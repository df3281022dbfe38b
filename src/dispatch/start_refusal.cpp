// The refusals of a job's start, one rule for every front end (see start_refusal.h).
#include "dispatch/start_refusal.h"

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

StartRefusal refusalOf(const JobOptions& options, bool anyAddress) {
    if (!options.anyPictures()) return StartRefusal::noPictureKind;
    if (!anyAddress) return StartRefusal::noAddress;
    return StartRefusal::none;
}

bool holdsAddress(std::string_view line) {
    return line.find('.') != std::string_view::npos;
}

}  // namespace

StartRefusal startRefusal(const JobOptions& options, std::string_view lines) {
    return refusalOf(options, holdsAddress(lines));
}

StartRefusal startRefusal(const JobOptions& options, const TextLines& lines) {
    bool anyAddress = false;
    for (int n = 1; n <= lines.count() && !anyAddress; ++n)
        anyAddress = holdsAddress(lines.view(n));
    return refusalOf(options, anyAddress);
}

Text startRefusalWords(StartRefusal refusal) {
    switch (refusal) {
        case StartRefusal::noPictureKind:
            return GBK_TEXT("您还未选择要下载的是主图或细节图或其他图片呢！？");
        case StartRefusal::noAddress:
            return GBK_TEXT("宝贝链接还未输入！");
        case StartRefusal::none:
            break;
    }
    return Text();
}

}  // namespace lansong
