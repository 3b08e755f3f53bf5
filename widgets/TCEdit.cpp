/*
 * Keeps an alignment mode on a line edit and maps it to Qt alignment. The constructor applies the
 * default left alignment so that it holds from the start.
 */
#include "TCEdit.h"

TCEdit::TCEdit(QWidget* parent) : QLineEdit(parent) { applyAlignment(); }

void TCEdit::setAlignmentMode(TAlignment alignment) {
    // Setting the current mode again does nothing.
    if (alignment == m_alignment) {
        return;
    }
    m_alignment = alignment;
    applyAlignment();
}

void TCEdit::applyAlignment() {
    // Qt's AlignLeft/AlignRight already follow the layout direction, which gives the
    // right-to-left swap.
    switch (m_alignment) {
    case taLeftJustify:
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case taRightJustify:
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case taCenter:
        setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        break;
    }
}
