#include "TfrmSuperContainer.h"

#include "TBevelPanel.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TfrmSuperContainer::TfrmSuperContainer(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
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
