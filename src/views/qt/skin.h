// The window's look: a style sheet carried as a resource. Without it the window keeps the
// platform's look and works the same.
#pragma once

#include <QApplication>

namespace lansong::qt {

// False when the style sheet is missing; nothing is shown then.
bool applySkin(QApplication& app);

}  // namespace lansong::qt
