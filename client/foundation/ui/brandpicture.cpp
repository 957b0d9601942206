/*
 * Draws the picture into a transparent pixmap. It fills a rounded rectangle with a top-to-bottom
 * blue gradient, then writes the title in bold white and, below it, a smaller line carrying the
 * version macro.
 */
#include "brandpicture.h"

#include "programversion.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

QPixmap BrandPicture(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area(QPoint(0, 0), size);
    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    background.setColorAt(1, QColor(0x0b, 0x24, 0x45));
    painter.setBrush(background);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(area, 10, 10);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    // Font sizes follow the height, with floors of 12 and 10; at 300 pixels high the title is 50
    // pixels and the subtitle 25.
    title.setPixelSize(qMax(12, size.height() / 6));
    title.setBold(true);
    painter.setFont(title);
    const int middle = size.height() / 2;
    // The title's box ends half a title height below the middle, and its text sits on that bottom.
    // At 300 high the title ends at 175, and the subtitle box starts 4 pixels lower, at 179.
    painter.drawText(QRect(0, 0, size.width(), middle + title.pixelSize() / 2), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("GPS车辆监控系统"));
    QFont subtitle = painter.font();
    subtitle.setPixelSize(qMax(10, size.height() / 12));
    subtitle.setBold(false);
    painter.setFont(subtitle);
    painter.drawText(QRect(0, middle + title.pixelSize() / 2 + 4, size.width(), size.height() / 3), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Tavriko · 极速版 V" ORVA_VERSION));
    return picture;
}
