// The icon, the service picture, the skin and the help page live in a resource file of this
// static library; a static library's resources are registered by hand before their first use.
#pragma once

namespace lansong::qt {

// Safe to call any number of times, on the GUI thread.
void ensureResources();

}  // namespace lansong::qt
