// The window's look: the skin's palette and a style sheet carried as a resource. Without the
// sheet the window keeps the platform's look and works the same.
#pragma once

#include <QApplication>
#include <QPalette>

namespace lansong::qt {

// The skin's colours as a palette: light backgrounds and dark text in every colour group.
QPalette skinPalette();

// Sets the palette and the style sheet; false when the sheet is missing (the palette is set).
bool applySkin(QApplication& app);

}  // namespace lansong::qt
