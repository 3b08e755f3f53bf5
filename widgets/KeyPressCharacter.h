#pragma once

#include <QChar>

class QKeyEvent;

// The character a key press types into an edit box, as a key filter sees it: printable
// characters, and the control characters of Backspace (8), Enter (13), Esc (27) and
// Ctrl+A … Ctrl+Z (1 … 26, so Ctrl+C, Ctrl+V and Ctrl+X type one too). Keys that type
// nothing (arrows, Home, Delete, Tab's focus move, bare modifiers) give a null QChar.
QChar keyPressCharacter(const QKeyEvent& key);
