// Qt's own texts in Chinese: the buttons of message boxes, the folder chooser and the other
// dialogs Qt draws. The window itself is Chinese whatever the locale, so Qt's parts follow the
// window, not the locale.
#pragma once

#include <QCoreApplication>

namespace lansong::qt {

// Loads Qt's Simplified Chinese translations from where Qt's translations are installed (Debian:
// qt6-translations-l10n); false when they are not there, and Qt's texts stay English.
bool installQtTranslations(QCoreApplication& app);

}  // namespace lansong::qt
