/*
 * Turns 0xRRGGBB values into QColor, picking the light or dark one; 0x0A84FF gives red 10, green
 * 132, blue 255.
 */
#include "InkPair.h"

#include "Ink.h"

QColor hexColor(quint32 rgb, qreal opacity)
{
    QColor c = QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    c.setAlphaF(float(qBound<qreal>(0.0, opacity, 1.0)));
    return c;
}

QColor InkPair::resolve(Appearance appearance) const
{
    return hexColor(appearance == Appearance::dark ? dark : light, opacity);
}

QColor InkPair::color() const
{
    return resolve(Ink::appearance());
}
