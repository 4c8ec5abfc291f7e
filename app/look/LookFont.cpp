/*
 * Derives both fonts from the system's own, replacing only size and weight.
 */
#include "LookFont.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

QFont sized(QFont f, qreal size, QFont::Weight weight)
{
    // At 96 dpi, 96 pixels are 72 points, so 14 becomes 10.5.
    f.setPointSizeF(size * 72.0 / 96.0);
    f.setWeight(weight);
    return f;
}

} // namespace

QFont lookFont(qreal size, QFont::Weight weight)
{
    return sized(QGuiApplication::font(), size, weight);
}

QFont lookMonoFont(qreal size, QFont::Weight weight)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size, weight);
}
