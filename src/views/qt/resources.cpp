// Registering the view's resources by hand (see resources.h).
#include "views/qt/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function of the global namespace.
static void initLansongResources() {
    Q_INIT_RESOURCE(lansong);
}

namespace lansong::qt {

void ensureResources() {
    static const bool done = [] {
        initLansongResources();
        return true;
    }();
    (void)done;
}

}  // namespace lansong::qt
