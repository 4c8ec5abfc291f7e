/*
 * Draws the tray glyph as vector strokes and keeps an icon made from it. shape derives every
 * measure from the canvas, paint strokes them in one colour, pixmap calls paint once or twice, and
 * icon gathers pixmaps of several sizes. PointGlyphIcon holds the current glyph, ink and icon; its
 * setters rebuild the icon and signal when an input really changed.
 */
#include "PointGlyph.h"

#include "PointPalette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QColor glyphInk(0xF2, 0xF2, 0xF2);
const QColor outlineInk(0, 0, 0, 190);
constexpr int traySides[] = {16, 22, 24, 32, 48, 64};

} // namespace

PointGlyph::Shape PointGlyph::shape(const QSizeF& canvas)
{
    const double side = std::min(canvas.width(), canvas.height());
    Shape s;
    s.centre = QPointF(canvas.width() / 2, canvas.height() / 2);
    // The floor keeps the ring visible on tiny canvases: side 16 gives 1.36, but below about 14.7
    // the line stays at 1.25.
    s.line = std::max(0.085 * side, 1.25);
    s.ringRadius = 0.34 * side;
    s.dotRadius = 0.17 * side;
    s.arcRadius = 0.475 * side;
    s.arcLine = 1.1 * s.line;
    return s;
}

void PointGlyph::paint(QPainter& painter, const QSizeF& canvas, const QColor& colour,
                       double widen) const
{
    const Shape s = shape(canvas);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, s.line + widen));
    painter.drawEllipse(s.centre, s.ringRadius, s.ringRadius);

    if (running) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // Half of widen on the radius adds widen to the diameter, the same growth as a stroke
        // gets.
        const double r = s.dotRadius + widen / 2;
        painter.drawEllipse(s.centre, r, r);
    }

    if (needsYou) {
        // Through increasing angles (clockwise on screen), just right of the top.
        const double from = pointLoneCue.from;
        const double to = pointLoneCue.to;
        QPainterPath path;
        // The arc spans 70°, so each straight piece covers about 2.9° and the corners do not show.
        const int pieces = 24;
        for (int i = 0; i <= pieces; ++i) {
            const double a = from + (to - from) * i / pieces;
            const QPointF p(s.centre.x() + s.arcRadius * std::cos(a),
                            s.centre.y() + s.arcRadius * std::sin(a));
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        QPen pen(colour, s.arcLine + widen, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

QPixmap PointGlyph::pixmap(int side, qreal pixelRatio, const std::optional<QColor>& ink) const
{
    // Rounded up so that a fractional ratio loses no edge pixels: 22 at 1.25 is 27.5 and gives 28.
    QPixmap pixmap(QSize(int(std::ceil(side * pixelRatio)), int(std::ceil(side * pixelRatio))));
    // Set before the painter opens, so that paint can work in units of side whatever the ratio.
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QSizeF canvas(side, side);
    if (ink) {
        paint(painter, canvas, *ink);
        return pixmap;
    }
    // One device pixel of dark edge all round the light strokes.
    paint(painter, canvas, outlineInk, 2.0 / pixelRatio);
    paint(painter, canvas, glyphInk);
    return pixmap;
}

QIcon PointGlyph::icon(const std::optional<QColor>& ink) const
{
    QIcon icon;
    for (int side : traySides) {
        icon.addPixmap(pixmap(side, 1, ink));
        icon.addPixmap(pixmap(side, 2, ink));
    }
    return icon;
}

// m_glyph is declared before m_icon, so it is already built when the icon is drawn from it.
PointGlyphIcon::PointGlyphIcon(QObject* parent) : QObject(parent), m_icon(m_glyph.icon()) {}

void PointGlyphIcon::set(bool running, bool needsYou)
{
    if (running == m_glyph.running && needsYou == m_glyph.needsYou)
        return;
    m_glyph.running = running;
    m_glyph.needsYou = needsYou;
    // Stored before the signal, so a slot that calls icon() gets the new one.
    m_icon = m_glyph.icon(m_ink);
    emit iconChanged(m_icon);
}

void PointGlyphIcon::setInk(const std::optional<QColor>& ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    m_icon = m_glyph.icon(m_ink);
    emit iconChanged(m_icon);
}
