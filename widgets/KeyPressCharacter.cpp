/*
 * Maps a key event to the character it types. Named keys are mapped to control codes or to nothing
 * first, then Ctrl with a letter, then the event's own text.
 */
#include "KeyPressCharacter.h"

#include <QKeyEvent>

QChar keyPressCharacter(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        // These give a null QChar whatever text the event carries.
        return {};
    default:
        break;
    }
    if ((key.modifiers() & Qt::ControlModifier) && key.key() >= Qt::Key_A &&
        key.key() <= Qt::Key_Z) {
        // Ctrl+C gives 2 + 1 = 3.
        return QChar(key.key() - Qt::Key_A + 1);
    }
    const QString text = key.text();
    return text.isEmpty() ? QChar() : text.front();
}
