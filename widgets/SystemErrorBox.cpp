#include "SystemErrorBox.h"

#include "ScreenCentring.h"

#include <QMessageBox>

void showSystemError(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("SystemErrorBox"));
    // In the middle of the screen, as the system's box appears, whatever its parent.
    centreOnScreen(&box);
    box.exec();
}
