// The skin's palette and style sheet (see skin.h).
#include "views/qt/skin.h"

#include <QFile>
#include <QPalette>
#include <QRegularExpression>

#include "model/window_layout.h"
#include "views/qt/resources.h"

namespace lansong::qt {
namespace {

QColor colourOf(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// Every "12px" of the sheet at `scale`, rounded down as the window's font is, so no text grows
// past its box; a line that is there stays at least a pixel wide.
QString scaledLengths(const QString& sheet, double scale) {
    static const QRegularExpression length(QStringLiteral("(\\d+)px"));
    QString scaled;
    qsizetype last = 0;
    for (auto match = length.globalMatch(sheet); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const int pixels = found.captured(1).toInt();
        const int shrunk = pixels == 0 ? 0 : std::max(1, static_cast<int>(pixels * scale));
        scaled += sheet.mid(last, found.capturedStart() - last) + QString::number(shrunk) +
                  QStringLiteral("px");
        last = found.capturedEnd();
    }
    return scaled + sheet.mid(last);
}

}  // namespace

QPalette skinPalette() {
    const SkinColours& skin = skinColours();
    const QColor white(255, 255, 255);
    QPalette palette;
    // Both groups get the same colours, so the window keeps its look when it loses the focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, colourOf(skin.windowTop));
        palette.setColor(group, QPalette::WindowText, colourOf(skin.text));
        palette.setColor(group, QPalette::Base, white);
        palette.setColor(group, QPalette::AlternateBase, colourOf(skin.logBackground));
        palette.setColor(group, QPalette::Text, colourOf(skin.text));
        palette.setColor(group, QPalette::PlaceholderText, colourOf(skin.disabledText));
        palette.setColor(group, QPalette::Button, colourOf(skin.buttonBottom));
        palette.setColor(group, QPalette::ButtonText, colourOf(skin.text));
        palette.setColor(group, QPalette::BrightText, white);
        palette.setColor(group, QPalette::Highlight, colourOf(skin.focusBorder));
        palette.setColor(group, QPalette::HighlightedText, white);
        palette.setColor(group, QPalette::ToolTipBase, white);
        palette.setColor(group, QPalette::ToolTipText, colourOf(skin.text));
        palette.setColor(group, QPalette::Link, colourOf(skin.site));
        palette.setColor(group, QPalette::LinkVisited, colourOf(skin.site));
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, colourOf(skin.windowTop));
    // A disabled field is told from an enabled one by this pale base in place of white.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xf2, 0xf5, 0xf8));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
        palette.setColor(QPalette::Disabled, role, colourOf(skin.disabledText));
    }
    palette.setColor(QPalette::Disabled, QPalette::Button, colourOf(skin.buttonBottom));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, colourOf(skin.disabledText));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, white);
    return palette;
}

bool applySkin(QApplication& app, double scale) {
    // The desktop's theme may be dark: the window's light backgrounds take the skin's dark text
    // whatever the theme says, the sheet's colours and the palette's alike.
    QApplication::setPalette(skinPalette());
    ensureResources();
    QFile sheet(QStringLiteral(":/lansong/skin.qss"));
    if (!sheet.open(QIODevice::ReadOnly)) return false;
    QString text = QString::fromUtf8(sheet.readAll());
    for (const auto& [name, colour] : namedSkinColours()) {
        text.replace(QStringLiteral("@%1@").arg(QString::fromUtf8(name)),
                     QStringLiteral("#%1%2%3")
                         .arg(colour.red, 2, 16, QLatin1Char('0'))
                         .arg(colour.green, 2, 16, QLatin1Char('0'))
                         .arg(colour.blue, 2, 16, QLatin1Char('0')));
    }
    app.setStyleSheet(scale == 1.0 ? text : scaledLengths(text, scale));
    return true;
}

}  // namespace lansong::qt
