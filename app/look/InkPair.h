#pragma once

#include <QColor>
#include <QtGlobal>

// The application's look is either light or dark; there is no third.
enum class Appearance { light, dark };

// sRGB colour from 0xRRGGBB and an opacity.
QColor hexColor(quint32 rgb, qreal opacity = 1.0);

// One named colour: a light and a dark sRGB value (0xRRGGBB) with one opacity. It resolves anew for
// each appearance; color() resolves for the application's current one (Ink::appearance()).
struct InkPair {
    quint32 light = 0;
    quint32 dark = 0;
    qreal opacity = 1.0;

    QColor resolve(Appearance appearance) const;
    QColor color() const;

    // The same pair at another opacity.
    constexpr InkPair withOpacity(qreal o) const { return {light, dark, o}; }
    // A colour that does not follow the appearance.
    static constexpr InkPair fixed(quint32 rgb, qreal o = 1.0) { return {rgb, rgb, o}; }

    friend constexpr bool operator==(const InkPair&, const InkPair&) = default;
};

// A dynamic colour from a light value, a dark value and an opacity.
constexpr InkPair pair(quint32 light, quint32 dark, qreal opacity = 1.0)
{
    return {light, dark, opacity};
}
