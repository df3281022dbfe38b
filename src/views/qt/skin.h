// The window's look: the skin's palette and a style sheet carried as a resource. Without the
// sheet the window keeps the platform's look and works the same.
#pragma once

#include <QApplication>
#include <QPalette>

namespace lansong::qt {

// The skin's colours as a palette: light backgrounds and dark text in every colour group.
QPalette skinPalette();

// Sets the palette and the style sheet; false when the sheet is missing (the palette is set).
// At a `scale` below 1 (a window drawn smaller to fit its screen) the sheet's lengths and font
// sizes shrink with it.
bool applySkin(QApplication& app, double scale = 1.0);

}  // namespace lansong::qt
