// Writes the program's icon at the sizes of the hicolor icon theme, at build time:
//   icon_sizes SOURCE.png OUTPUT_FOLDER SIZE...
// gives OUTPUT_FOLDER/<size>x<size>/apps/lansong.png for each size.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: icon_sizes SOURCE OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "icon_sizes: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString folder = output + QStringLiteral("/%1x%1/apps").arg(size);
        const QImage icon =
            source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (size <= 0 || !QDir().mkpath(folder) ||
            !icon.save(folder + QStringLiteral("/lansong.png"), "PNG")) {
            std::fprintf(stderr, "icon_sizes: cannot write the %s pixel icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
