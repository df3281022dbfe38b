// Writes the program's icon at the sizes of the hicolor icon theme, at build time:
//   icon_sizes SOURCE.svg|SOURCE.png OUTPUT_FOLDER SIZE...
// gives OUTPUT_FOLDER/<size>x<size>/apps/lansong.png for each size. A drawing is rendered at
// each size, so the large icons are as sharp as the small ones; a picture is scaled.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <cstdlib>

#ifdef LANSONG_ICON_FROM_SVG
#include <QSvgRenderer>
#endif

namespace {

QImage iconAt(const QString& source, int size) {
#ifdef LANSONG_ICON_FROM_SVG
    if (source.endsWith(QStringLiteral(".svg"))) {
        QSvgRenderer drawing(source);
        if (!drawing.isValid()) return {};
        QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing.render(&painter);
        return icon;
    }
#endif
    const QImage picture(source);
    if (picture.isNull()) return {};
    return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: icon_sizes SOURCE OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString folder = output + QStringLiteral("/%1x%1/apps").arg(size);
        const QImage icon = size > 0 ? iconAt(source, size) : QImage();
        if (icon.isNull()) {
            std::fprintf(stderr, "icon_sizes: cannot draw %s at %s pixels\n", argv[1], argv[i]);
            return 1;
        }
        if (!QDir().mkpath(folder) || !icon.save(folder + QStringLiteral("/lansong.png"), "PNG")) {
            std::fprintf(stderr, "icon_sizes: cannot write the %s pixel icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
