// make-icons OUTDIR NAME: draws the program's icon (its logo, as the About box
// shows it) at each size of the desktop's icon theme, into
// OUTDIR/hicolor/<size>x<size>/apps/NAME.png, where `cmake --install` takes
// them from. The build runs it.

#include "services/graphics/program_icon.h"

#include <QDir>
#include <QImageWriter>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-icons OUTDIR NAME\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (const int size : ProgramIconSizes()) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(out).arg(size);
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        QImageWriter writer(file, "png");
        if (!QDir().mkpath(folder) || !writer.write(MoonpoolAt(size))) {
            std::fprintf(stderr, "make-icons: cannot write %s: %s\n", qPrintable(file),
                qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
