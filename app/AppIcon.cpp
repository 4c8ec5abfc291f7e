/*
 * Paints the icon in layers, a gradient square, a glow and the glyph, with each measure a fraction
 * of the side so that the drawing scales; icon() collects it at seven sizes.
 */
#include "AppIcon.h"

#include "InkPair.h"
#include "PointGlyph.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

QImage AppIcon::image(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A side of zero or less, or a failed allocation, gives a null image, which can't be painted
    // on; icon() skips it.
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // At side 100 the square runs from 6 to 94 and its corners have radius 20.
    const QRectF square(side * 0.06, side * 0.06, side * 0.88, side * 0.88);
    QPainterPath shape;
    shape.addRoundedRect(square, side * 0.2, side * 0.2);
    QLinearGradient ground(square.topLeft(), square.bottomLeft());
    ground.setColorAt(0, hexColor(0x1B1D24));
    ground.setColorAt(1, hexColor(0x0D0E12));
    painter.fillPath(shape, ground);

    QRadialGradient glow(square.center(), side * 0.36);
    glow.setColorAt(0, hexColor(0x2A40D6, 0.55));
    glow.setColorAt(1, hexColor(0x2A40D6, 0));
    painter.fillPath(shape, glow);

    const qreal glyphSide = side * 0.62;
    painter.translate(square.center() - QPointF(glyphSide / 2, glyphSide / 2));
    const PointGlyph glyph{true, false, glyphSide};
    glyph.paint(painter, QSizeF(glyphSide, glyphSide), hexColor(0xF4F4F6));
    return image;
}

QIcon AppIcon::icon()
{
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage drawn = image(side);
        if (!drawn.isNull())
            icon.addPixmap(QPixmap::fromImage(drawn));
    }
    return icon;
}
