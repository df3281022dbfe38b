#include "package/package_export.h"

namespace lansong {

// Data packages are not written yet.
void choosePackageFolder(Session&, ItemPageState&) {}

void exportItemPackage(Session&, ItemPageState&) {}

}  // namespace lansong
