#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The symbol images the views name, one table for all: each name maps to a desktop icon theme
// name, tried first and tinted, and has a drawing of its own for desktops without an icon theme.
namespace Symbols {

// Every symbol name the table holds.
QStringList names();
bool known(const QString& name);
// The icon theme name tried first; empty where the theme has no fitting icon.
QString themeIcon(const QString& name);

// The side of the square a symbol takes at a font size, in points.
qreal side(qreal size);

// Paints the symbol centred in `box` at a font size and weight, in `color`. Symbols that carry a
// mark on a filled shape ("checkmark.circle.fill" …) draw the mark in `mark`, or cut it out of the
// shape when `mark` is invalid. An unknown name paints nothing.
void paint(QPainter& painter, const QRectF& box, const QString& name, qreal size, QFont::Weight weight,
           const QColor& color, const QColor& mark = QColor());
// The same, always the drawing of our own, never the theme's icon.
void paintDrawn(QPainter& painter, const QRectF& box, const QString& name, qreal size, QFont::Weight weight,
                const QColor& color, const QColor& mark = QColor());

// The symbol as an image of side(size) points at a device pixel ratio.
QPixmap pixmap(const QString& name, qreal size, QFont::Weight weight, const QColor& color,
               const QColor& mark = QColor(), qreal devicePixelRatio = 1.0);

} // namespace Symbols
