/*
 * Paints the application's artwork, a handheld meter with its display, keys and two sockets, into
 * a transparent image of any square size. appIcon() collects the same artwork at six fixed sizes
 * into one QIcon.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>

QImage appIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 64 × 64 grid. For example, size 16 gives a scale of 0.25, so
    // the 40 × 60 case becomes 10 × 15 pixels.
    p.scale(size / 64.0, size / 64.0);

    // Case.
    QPainterPath body;
    body.addRoundedRect(QRectF(12, 2, 40, 60), 7, 7);
    p.fillPath(body, QColor(230, 120, 20));
    p.setPen(QPen(QColor(90, 45, 10), 2));
    p.drawPath(body);
    // Display with its reading.
    p.fillRect(QRectF(17, 8, 30, 18), QColor(166, 202, 240));
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22, 13), QPointF(22, 21));
    p.drawLine(QPointF(28, 13), QPointF(34, 13));
    p.drawLine(QPointF(34, 13), QPointF(34, 21));
    p.drawLine(QPointF(28, 21), QPointF(34, 21));
    p.drawLine(QPointF(40, 13), QPointF(40, 21));
    // Keys and the two test sockets.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            p.drawRoundedRect(QRectF(18 + col * 10, 32 + row * 8, 8, 5), 1.5, 1.5);
        }
    }
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(24, 54), 3, 3);
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(QPointF(40, 54), 3, 3);
    // Ends painting before the image is returned, so the returned copy holds every stroke.
    p.end();
    return image;
}

QIcon appIcon() {
    QIcon icon;
    // QIcon picks the nearest of these pixmaps for each requested size. Sizes that are not listed
    // are scaled from one of them.
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        icon.addPixmap(QPixmap::fromImage(appIconImage(size)));
    }
    return icon;
}
