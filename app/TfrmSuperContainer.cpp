#include "TfrmSuperContainer.h"

#include "TBevelPanel.h"

#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

TfrmSuperContainer::TfrmSuperContainer(QWidget* parent)
    // No minimize button: minimized, the modal window would leave a main window that takes
    // no input and no way back to it without a task bar.
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmSuperContainer"));
    setWindowTitle(QString());
    // While it is shown nothing else of the application takes input.
    setWindowModality(Qt::ApplicationModal);
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);
    // 8 point at 96 dpi is 11 pixels, the main window's font: a pane moved in keeps its
    // text widths. The main window maps this family onto a metric-compatible face.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    resize(restoredWidth, restoredHeight);
    setWindowState(Qt::WindowMaximized);

    auto* client = new QVBoxLayout(this);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    Panel1 = new TBevelPanel(TBevelPanel::bvRaised, TBevelPanel::bvNone, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    client->addWidget(Panel1);
    auto* inside = new QVBoxLayout(Panel1);
    // The panel's contents margins already leave its bevel free.
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(0);
}

void TfrmSuperContainer::hostPane(QWidget* pane) {
    Panel1->layout()->addWidget(pane);
    pane->show();
}

void TfrmSuperContainer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A window system that minimizes it all the same (a key of its own, its window menu) sees
// it come straight back in the state it had.
void TfrmSuperContainer::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) {
        return;
    }
    Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    before &= ~Qt::WindowMinimized;
    QTimer::singleShot(0, this, [this, before] {
        if (windowState() & Qt::WindowMinimized) {
            setWindowState(before);
            show();
            raise();
            activateWindow();
        }
    });
}
