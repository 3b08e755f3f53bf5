#pragma once

#include "FrameBuilder.h"
#include "MsgDlg.h"
#include "TMessageForm.h"
#include "ufrmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The user's data folder of the test program (XDG_DATA_HOME): a folder of its own, so
// that the windows' session journals never reach the real home.
inline const QTemporaryDir& testDataHome() {
    static const QTemporaryDir dir;
    return dir;
}

// The offscreen platform's screen is 800 × 600 unless told otherwise; the window keeps
// itself inside its screen, so the tests give it a desktop screen of 1920 × 1080.
inline void useDesktopSizedOffscreenScreen() {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") {
        return;
    }
    static const QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920,)"
                   R"( "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
}

// One QApplication for the whole test program (offscreen platform).
inline QApplication& testApp() {
    qputenv("XDG_DATA_HOME", QFile::encodeName(testDataHome().path()));
    useDesktopSizedOffscreenScreen();
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("VELOR"));
        return a;
    }();
    return *app;
}

// Runs the event loop until the condition holds or the time is up; true if it holds.
template <typename Pred> bool waitFor(Pred pred, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Answers every message dialog with the given result while it lives, and notes the
// dialogs' titles and texts.
class ScopedDialogAnswer {
public:
    explicit ScopedDialogAnswer(int answer) {
        setMsgDlgResponder([this, answer](TMessageForm& dialog) {
            titles.push_back(dialog.windowTitle());
            texts.push_back(dialog.copyText());
            return answer;
        });
    }
    ~ScopedDialogAnswer() { setMsgDlgResponder({}); }
    ScopedDialogAnswer(const ScopedDialogAnswer&) = delete;
    ScopedDialogAnswer& operator=(const ScopedDialogAnswer&) = delete;

    std::vector<QString> titles;
    std::vector<QString> texts;
};

// A main window with a full stop (or the given character) as decimal separator.
inline std::unique_ptr<TfrmMain> makeWindow(QChar separator = u'.') {
    testApp();
    MainWindowOptions options;
    options.decimalSeparator = separator;
    options.serialPorts = [] { return QStringList{}; }; // the machine's ports stay out
    return std::make_unique<TfrmMain>(options);
}

// Feeds one frame through the USB receive path as one chunk.
inline void feedUsbFrame(TfrmMain& window, const FrameFields& fields) {
    const std::vector<std::uint8_t> bytes = frameBytes(makePayload(fields));
    window.CP21101ReceiveData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Once the event loop runs (inside the next modal loop), accepts the system error box
// that is up and notes its title and text as "title|text".
inline void answerSystemErrorBox(QObject* context, QString* boxText) {
    QTimer::singleShot(0, context, [boxText] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                *boxText = box->windowTitle() + u'|' + box->text();
                box->accept();
            }
        }
    });
}

// Runs action on the modal dialog as soon as its modal loop shows it.
inline void onNextModalDialog(std::function<void(TMessageForm&)> action) {
    auto* poll = new QTimer(&testApp());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action)] {
        auto* dialog = qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        action(*dialog);
        // A dialog the action failed to close must not hang the test program.
        QTimer::singleShot(5000, dialog, [dialog] {
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog was still open";
                dialog->done(-1);
            }
        });
    });
    poll->start();
}
