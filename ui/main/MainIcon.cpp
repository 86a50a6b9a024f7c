// SPDX-License-Identifier: MIT
#include "ui/main/MainIcon.h"

#include <QPainter>
#include <QPixmap>

namespace bf::ui {

QImage MainIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing is laid out on a 32 x 32 grid, and u is one grid unit in pixels: 0.5 at size 16,
    // 0.75 at 24, 4 at 128.
    const double u = size / 32.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.drawRoundedRect(QRectF(1 * u, 1 * u, 30 * u, 30 * u), 5 * u, 5 * u);
    p.setPen(QPen(Qt::white, 2.6 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The right bracket mirrors this one about x = 16: 11 becomes 21 and 6 becomes 26.
    p.drawPolyline(QPolygonF({{11 * u, 7 * u}, {6 * u, 16 * u}, {11 * u, 25 * u}}));
    p.drawPolyline(QPolygonF({{21 * u, 7 * u}, {26 * u, 16 * u}, {21 * u, 25 * u}}));
    p.setPen(QPen(QColor(0xc8, 0xe6, 0xc9), 2 * u, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13 * u, 12 * u), QPointF(20 * u, 12 * u));
    p.drawLine(QPointF(15 * u, 16 * u), QPointF(20 * u, 16 * u));
    p.drawLine(QPointF(13 * u, 20 * u), QPointF(19 * u, 20 * u));
    return image;
}

QIcon MainIcon()
{
    QIcon icon;
    // Each size is drawn afresh instead of scaled. QPixmap needs the application object, which
    // MainIconImage alone does not.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(MainIconImage(size)));
    return icon;
}

} // namespace bf::ui
