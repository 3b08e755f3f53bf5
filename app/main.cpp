#include "AppIcon.h"
#include "WindowCommandLine.h"
#include "ufrmMain.h"
#include "ufrmMainBench.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QStringList files;
    if (const std::optional<int> code =
            parseWindowCommandLine(WindowProgram::Velor, argc, argv, &files)) {
        return *code;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELOR"));
    QApplication::setWindowIcon(appIcon());
    TfrmMain window;
    installBench(window);
    window.show();
    return QApplication::exec();
}
