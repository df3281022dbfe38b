// Message boxes through the window's host (see window_helpers.h).
#include "model/window_helpers.h"

#include "foundation/edge_encoding.h"

namespace lansong {

const Text& defaultMessageTitle() {
    return GBK_TEXT("信息：");
}

void showMessage(Host& host, const Text& message) {
    host.showMessage(message, defaultMessageTitle());
}

void showMessage(Host& host, const Text& message, const Text& title) {
    host.showMessage(message, title);
}

}  // namespace lansong
