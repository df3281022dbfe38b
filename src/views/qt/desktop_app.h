// The desktop program from start to exit: skin, one-instance test, the window and its model,
// update notice, save folder, tray icon, the event loop, and a prompt end.
#pragma once

#include <QByteArray>

#include "foundation/bytes.h"

namespace lansong::qt {

// `lansong [--screenshot FILE]`: with --screenshot the window is drawn once, saved as a PNG
// and the program ends (no instance test, no update fetch, no tray). --help and --version
// answer without a window; without a display the program says so and returns 2.
int runDesktop(int argc, char** argv);

// The help page carried in the program.
Bytes helpPageBytes();

}  // namespace lansong::qt
