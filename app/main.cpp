// velor: the program's main window on the real bridge library.
//   velor [FILE...]   opens the record files into the table, as Open does
#include "AppIcon.h"
#include "SettingsStore.h"
#include "WindowArguments.h"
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
    // Docks and task bars match the window to its launcher by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velor.velor"));
    const WindowArguments arguments =
        parseWindowArguments(QStringList{QApplication::arguments().value(0)} + files, false);
    MainWindowOptions options;
    options.settingsFile = SettingsStore::defaultFileName(QStringLiteral("velor"));
    TfrmMain window(options);
    installBench(window);
    window.openFilesAtStart(arguments.files);
    window.show();
    return QApplication::exec();
}
