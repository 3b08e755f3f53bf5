/*
 * Provides the message dialog's behaviour after BuildMsgDlg has filled it. addButton names each
 * button after its kind and connects it either to done() with that kind's result or, for Help, to
 * helpRequested. Esc and Ctrl+C go through handleKey twice over: from the event filter on every
 * button, which sees keys sent to the focused button, and from the dialog's own keyPressEvent.
 * copyText collects the title, message and captions for the clipboard.
 */
#include "TMessageForm.h"

#include "MsgDlgLayout.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TMessageForm::TMessageForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("MessageForm"));
    setModal(true);
}

// Matches the object name set in addButton; the result is null when the dialog has no button of
// that kind.
QPushButton* TMessageForm::button(TMsgDlgBtn kind) const {
    const QString name = msgDlgButtonName(kind);
    for (QPushButton* b : m_buttons) {
        if (b->objectName() == name) {
            return b;
        }
    }
    return nullptr;
}

QPushButton* TMessageForm::addButton(TMsgDlgBtn kind, const QRect& bounds, bool isDefault,
                                     bool isCancel) {
    auto* b = new QPushButton(msgDlgButtonCaption(kind), this);
    b->setObjectName(msgDlgButtonName(kind));
    b->setGeometry(bounds);
    // Enter presses the focused button; the default one when focus is elsewhere.
    b->setAutoDefault(true);
    b->setDefault(isDefault);
    // The filter lets handleKey see keys sent to this button before the button itself does.
    b->installEventFilter(this);
    m_buttons.append(b);
    if (isDefault) {
        m_default = b;
    }
    if (isCancel) {
        m_cancel = b;
    }
    const int result = msgDlgButtonResult(kind);
    if (kind == mbHelp) {
        // Help only emits the signal; done() is not called, so the dialog stays open.
        connect(b, &QPushButton::clicked, this, [this] { emit helpRequested(m_helpContext); });
    } else {
        // The result is captured by value, so each button closes the dialog with its own kind's
        // result.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
    }
    return b;
}

QString TMessageForm::copyText() const {
    QStringList captions;
    for (const QPushButton* b : m_buttons) {
        captions << b->text();
    }
    return msgDlgCopyText(windowTitle(), Message != nullptr ? Message->text() : QString(),
                          captions);
}

void TMessageForm::reject() {
    // QDialog::reject would close with 0, which is mrNone. This makes the title bar's close and
    // reject() give mrCancel.
    done(mrCancel);
}

bool TMessageForm::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps a used key from reaching the button.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TMessageForm::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) {
        QDialog::keyPressEvent(event);
    }
}

void TMessageForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus starts on the default button so that Enter presses it. Without a default button, Qt
    // keeps its own initial focus.
    if (m_default != nullptr) {
        m_default->setFocus();
    }
}

bool TMessageForm::handleKey(QKeyEvent* event) {
    // Only these four modifiers count, so a keypad key still matches but Ctrl+Shift+C does not.
    const Qt::KeyboardModifiers mods =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_C && mods == Qt::ControlModifier) {
        copyToClipboard();
        return true;
    }
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Esc presses the cancel button; without one it does nothing.
        if (m_escapeUnanswered) {
            // Closes with mrCancel even when a No or Cancel button exists.
            reject();
        } else if (m_cancel != nullptr) {
            // click() emits clicked, which goes through the same done(result) as a mouse press.
            m_cancel->click();
        }
        return true;
    }
    return false;
}

void TMessageForm::copyToClipboard() {
    // Beeps even when no clipboard is available.
    QApplication::beep();
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(copyText());
    }
}
