// Engine Text is GBK; Qt speaks UTF-16. These are the window's edge conversions.
#pragma once

#include <QString>

#include "foundation/edge_encoding.h"
#include "foundation/text.h"

namespace lansong::qt {

inline QString qtText(const Text& text) {
    return QString::fromUtf8(utf8OfText(text));
}
inline Text engineText(const QString& text) {
    return textOfUtf8(text.toUtf8().toStdString());
}

// Multi-line widgets break lines with LF; the logic's boxes with CR LF.
inline QString boxText(const Text& text) {
    QString shown = qtText(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}
inline Text textOfBox(const QString& shown) {
    QString text = shown;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return engineText(text);
}

}  // namespace lansong::qt
