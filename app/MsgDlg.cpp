/*
 * Builds and runs the program's message dialog. BuildMsgDlg measures the dialog font, the button
 * captions and the word-wrapped text. It hands them to layoutMsgDlg, then places the icon, the
 * message label and the buttons at the rectangles that comes back with. The Show functions own the
 * built dialog through a unique_ptr and pass it to runMsgDlg. That function calls the responder
 * when one is set, and otherwise runs the modal loop. Two pieces of file-level state are shared
 * across calls: the cache of caption widths and the responder.
 */
#include "MsgDlg.h"

#include "MsgDlgLayout.h"
#include "ScreenCentring.h"
#include "TMessageForm.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <memory>

namespace {

// The measured caption widths survive from dialog to dialog.
MsgDlgButtonWidths buttonWidths{};
// While non-empty, it replaces the modal loop: runMsgDlg returns whatever it returns.
MsgDlgResponder responder;

QStyle::StandardPixmap iconFor(TMsgDlgType dlgType) {
    switch (dlgType) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_MessageBoxQuestion;
    }
}

QRect screenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, an 800 × 600 area still gives the text a wrap width (400) and
    // gives the centring a target.
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
}

} // namespace

void setMsgDlgResponder(MsgDlgResponder r) {
    responder = std::move(r);
}

TMessageForm* BuildMsgDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons) {
    auto* dlg = new TMessageForm(nullptr);
    // The system's message font; the default font where the style names none.
    dlg->setFont(QApplication::font("QMessageBox"));
    dlg->setLayoutDirection(QGuiApplication::layoutDirection());
    const QFontMetrics fm(dlg->font());

    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    MsgDlgLayoutInput in;
    // Average character width, truncated. For example, if the 52 letters advance 312 pixels, cx is
    // 6, and the minimum button width is (2·50·6+4)/8 = 75 pixels.
    in.cx = fm.horizontalAdvance(letters) / 52;
    in.cy = fm.height();
    in.buttonWidth =
        msgDlgButtonWidth(buttonWidths, buttons, msgDlgMinButtonWidth(in.cx), [&](TMsgDlgBtn b) {
            // Measured without the mnemonic marker, so "&Yes" counts as "Yes". The cache keeps
            // only the first measurement of each kind.
            return fm.horizontalAdvance(msgDlgButtonCaption(b).remove(u'&'));
        });
    const QRect screen = screenRect();
    // The text wraps at half the screen width. The rectangle that comes back gives the wrapped
    // height and the widest line actually used.
    const QRect text = fm.boundingRect(QRect(0, 0, screen.width() / 2, 0),
                                       Qt::TextWordWrap | Qt::TextExpandTabs, msg);
    in.textWidth = text.width();
    in.textHeight = text.height();
    in.hasIcon = msgDlgHasIcon(dlgType);
    in.buttons = buttons;
    in.rightToLeft = dlg->layoutDirection() == Qt::RightToLeft;
    const MsgDlgLayout l = layoutMsgDlg(in);

    dlg->setFixedSize(l.clientWidth, l.clientHeight);
    // Centred by its frame, title bar included.
    centreOnScreen(dlg);
    // msgDlgTitle has no title for mtCustom, so the application's display name is used instead.
    dlg->setWindowTitle(dlgType == mtCustom ? QGuiApplication::applicationDisplayName()
                                            : msgDlgTitle(dlgType));
    if (in.hasIcon) {
        dlg->Image = new QLabel(dlg);
        dlg->Image->setObjectName(QStringLiteral("Image"));
        dlg->Image->setGeometry(l.iconRect);
        dlg->Image->setPixmap(dlg->style()->standardIcon(iconFor(dlgType)).pixmap(32, 32));
    }
    dlg->Message = new QLabel(dlg);
    dlg->Message->setObjectName(QStringLiteral("Message"));
    dlg->Message->setWordWrap(true);
    dlg->Message->setTextFormat(Qt::PlainText);
    dlg->Message->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    dlg->Message->setText(msg);
    dlg->Message->setGeometry(l.messageRect);

    const auto defaultKind = msgDlgDefaultButton(buttons);
    const auto cancelKind = msgDlgCancelButton(buttons);
    // buttonRects is in enum order. A button becomes the default or cancel button only when its
    // kind equals the optional that was chosen; an empty optional matches none.
    for (const auto& [kind, bounds] : l.buttonRects) {
        dlg->addButton(kind, bounds, defaultKind == kind, cancelKind == kind);
    }
    return dlg;
}

int ShowMsgDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
               std::int32_t helpCtx) {
    // Negative coordinates on both axes keep the centred position.
    return ShowMsgDlgPos(msg, dlgType, buttons, helpCtx, -1, -1, QString());
}

namespace {

int runMsgDlg(TMessageForm* dlg) {
    if (responder) {
        return responder(*dlg);
    }
    // Owned by the application, but kept above the window it was asked from.
    if (const QWidget* active = QApplication::activeWindow()) {
        // Creates the native window now, so windowHandle() is non-null and the transient parent
        // can be set before exec().
        dlg->winId();
        if (dlg->windowHandle() != nullptr && active->windowHandle() != nullptr) {
            dlg->windowHandle()->setTransientParent(active->windowHandle());
        }
    }
    return dlg->exec();
}

} // namespace

int ShowMsgDlgEscUnanswered(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                            std::int32_t helpCtx) {
    const std::unique_ptr<TMessageForm> dlg(BuildMsgDlg(msg, dlgType, buttons));
    dlg->setHelpContext(helpCtx);
    dlg->setEscapeLeavesUnanswered(true);
    return runMsgDlg(dlg.get());
}

int ShowMsgDlgPos(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                  std::int32_t helpCtx, std::int32_t x, std::int32_t y,
                  const QString& helpFileName) {
    // Destroyed when shown, also when showing it throws.
    const std::unique_ptr<TMessageForm> dlg(BuildMsgDlg(msg, dlgType, buttons));
    dlg->setHelpContext(helpCtx);
    dlg->setHelpFile(helpFileName);
    // Either coordinate alone turns centring off. The other axis keeps its centred value; for
    // example, x = 100 with y = -1 moves only horizontally.
    if (x >= 0 || y >= 0) {
        stopCentring(dlg.get());
        dlg->move(x >= 0 ? x : dlg->x(), y >= 0 ? y : dlg->y());
    }
    return runMsgDlg(dlg.get());
}
