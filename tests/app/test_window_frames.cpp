// Window frames: the panels' bevels as drawn, and where the message dialog and the
// system error box appear on the screen.
#include "AppTestSupport.h"
#include "SystemErrorBox.h"
#include "TBevelPanel.h"

#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

struct BevelCase {
    const char* panel;
    TBevelPanel::TBevel outer;
    TBevelPanel::TBevel inner;
};

// A raised bevel is light on its top and left edges and dark on the others; a lowered
// one the other way round. Looked at along the panel's left and right edges.
void expectBevel(const QImage& picture, const QPalette& palette, int ring,
                 TBevelPanel::TBevel bevel) {
    const std::string light = palette.color(QPalette::Light).name().toStdString();
    const std::string dark = palette.color(QPalette::Dark).name().toStdString();
    const int y = picture.height() / 2;
    const std::string left = picture.pixelColor(ring, y).name().toStdString();
    const std::string right =
        picture.pixelColor(picture.width() - 1 - ring, y).name().toStdString();
    EXPECT_EQ(left, bevel == TBevelPanel::bvRaised ? light : dark) << "ring " << ring;
    EXPECT_EQ(right, bevel == TBevelPanel::bvRaised ? dark : light) << "ring " << ring;
}

} // namespace

TEST(WindowFrames, PanelBevelsAsDrawn) {
    const auto window = makeWindow();
    window->show();
    QApplication::processEvents();
    const BevelCase cases[] = {
        {"Panel3", TBevelPanel::bvRaised, TBevelPanel::bvLowered},
        {"Panel2", TBevelPanel::bvRaised, TBevelPanel::bvLowered},
        // The chart's side: a raised inner bevel in a lowered outer one.
        {"Panel5", TBevelPanel::bvLowered, TBevelPanel::bvRaised},
    };
    for (const BevelCase& c : cases) {
        SCOPED_TRACE(c.panel);
        auto* panel = window->findChild<TBevelPanel*>(QString::fromLatin1(c.panel));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->bevelOuter(), c.outer);
        EXPECT_EQ(panel->bevelInner(), c.inner);
        const QImage picture = panel->grab().toImage();
        expectBevel(picture, panel->palette(), 0, c.outer);
        expectBevel(picture, panel->palette(), 1, c.inner);
    }
}

namespace {

// Where the window's frame should be: in the middle of the primary screen.
QPoint centredFrame(const QWidget& window) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = window.frameGeometry().size();
    return {screen.width() / 2 - outer.width() / 2, screen.height() / 2 - outer.height() / 2};
}

struct SeenBox {
    QRect frame;
    QRect client;
    QPoint expected;
    bool owned = true;
    QString text;
};

// Notes the next system error box as it is on the screen, then presses its OK.
void onNextSystemErrorBox(SeenBox* seen) {
    auto* poll = new QTimer(&testApp());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        QApplication::processEvents();
        seen->frame = box->frameGeometry();
        seen->client = box->geometry();
        seen->expected = centredFrame(*box);
        seen->owned = box->parentWidget() != nullptr;
        seen->text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    poll->start();
}

} // namespace

TEST(WindowFrames, TheMessageDialogIsCentredByItsFrame) {
    testApp();
    QRect frame;
    QRect client;
    QPoint expected;
    onNextModalDialog([&](TMessageForm& dialog) {
        frame = dialog.frameGeometry();
        client = dialog.geometry();
        expected = centredFrame(dialog);
        dialog.done(mrOk);
    });
    EXPECT_EQ(ShowMsgDlg(QStringLiteral("Are you sure that you want to quit this application?"),
                         mtConfirmation, {mbYes, mbNo}, 0),
              mrOk);
    ASSERT_GT(frame.height(), client.height()) << "the window has a frame";
    EXPECT_EQ(frame.topLeft(), expected);
}

TEST(WindowFrames, TheMissingLibraryBoxHasNoOwnerAndIsCentredByItsFrame) {
    testApp();
    SeenBox seen;
    onNextSystemErrorBox(&seen);
    MainWindowOptions options;
    options.bridgeLibraryName = QStringLiteral("libno-such-bridge.so");
    const auto window = std::make_unique<TfrmMain>(options); // reports while being built
    EXPECT_EQ(seen.text, "DLL File is not Exists!");
    EXPECT_FALSE(seen.owned);
    ASSERT_GT(seen.frame.height(), seen.client.height()) << "the window has a frame";
    EXPECT_EQ(seen.frame.topLeft(), seen.expected);
}

TEST(WindowFrames, AnOwnedSystemErrorBoxIsCentredOnTheScreenToo) {
    const auto window = makeWindow();
    window->move(0, 0);
    window->show();
    QApplication::processEvents();
    SeenBox seen;
    onNextSystemErrorBox(&seen);
    showSystemError(window.get(), QStringLiteral("Failed to Load File!"));
    EXPECT_EQ(seen.frame.topLeft(), seen.expected);
}
