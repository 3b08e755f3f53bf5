// velor-icons OUTDIR SIZE...: writes the application icon as OUTDIR/NxN/apps/velor.png for
// each size, from the same painter the window uses, for the desktop's icon theme.
#include "AppIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Runs while building, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: velor-icons OUTDIR SIZE...\n", stderr);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "velor-icons: bad size %s\n", argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(folder + QStringLiteral("/velor.png"));
        if (!out.mkpath(folder) || !appIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "velor-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
