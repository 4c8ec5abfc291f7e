/*
 * Paints small symbols by name, in the caller's colour, at a font size and weight. Each name in
 * table() maps to a desktop theme icon and to a drawing function: paint() tries the theme through
 * drawTheme() and falls back to drawInto(), while paintDrawn() goes straight to the drawing.
 * drawInto() gives the function an Art whose unit square covers a fresh transparent layer, then
 * copies that layer to the caller's painter. In paint(), a valid mark colour rules the theme icon
 * out. The only state kept between calls is the table, built on first use.
 */
#include "Symbols.h"

#include <QIcon>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <functional>
#include <map>

namespace {

// Draws in a unit square (0 … 1 both ways, y down) with a stroke width in the same units.
struct Art {
    // The painter is borrowed for a single drawing and already scaled to the unit square, so pen
    // widths scale with the symbol as well.
    QPainter& p;
    qreal stroke;
    QColor color;
    QColor mark;  // invalid: marks are cut out of the filled shape

    // The factor thins or thickens a single stroke relative to the weight. Round caps reach half
    // the pen's width past the end points, so coordinates near 0 or 1 must leave room for them.
    QPen pen(qreal scale = 1.0) const
    {
        QPen pen(color, stroke * scale);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }
    void line(QPointF a, QPointF b, qreal scale = 1.0) const
    {
        p.setPen(pen(scale));
        p.drawLine(a, b);
    }
    void lines(std::initializer_list<QPointF> points, bool closed = false, qreal scale = 1.0) const
    {
        const QPolygonF poly(points);
        p.setPen(pen(scale));
        p.setBrush(Qt::NoBrush);
        if (closed)
            p.drawPolygon(poly);
        else
            p.drawPolyline(poly);
    }
    void fillPolygon(std::initializer_list<QPointF> points) const
    {
        // The outline in the fill's colour rounds the corners and grows the shape by half its
        // width: a stroke of 0.08 gives a pen of 0.048, so 0.024 on each side.
        QPen edge = pen(0.6);
        p.setPen(edge);
        p.setBrush(color);
        p.drawPolygon(QPolygonF(points));
    }
    void ring(QPointF c, qreal r) const
    {
        p.setPen(pen());
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r, r);
    }
    void disc(QPointF c, qreal r) const
    {
        // The helpers set the pen and brush they depend on, because the painter keeps whatever the
        // previous shape left. Drawings that use the painter directly have to do the same.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(c, r, r);
    }
    void roundRect(const QRectF& r, qreal radius, bool filled) const
    {
        if (filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
        } else {
            p.setPen(pen());
            p.setBrush(Qt::NoBrush);
        }
        p.drawRoundedRect(r, radius, radius);
    }
    // Marks on filled shapes: in the mark colour, or cut out.
    void beginMark() const
    {
        if (mark.isValid()) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            // DestinationOut removes what is already in the layer in proportion to the source's
            // alpha, so the filled shape has to be drawn before its mark.
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        }
    }
    QPen markPen(qreal scale = 1.0) const
    {
        // When cutting, only the alpha matters: black stands in because it is opaque and so
        // removes the shape completely.
        QPen pen(mark.isValid() ? mark : QColor(Qt::black), stroke * scale);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }
    QColor markColor() const { return mark.isValid() ? mark : QColor(Qt::black); }
    // Without this return to normal painting, whatever is drawn after a cut-out mark would erase
    // too. Each beginMark() needs its endMark().
    void endMark() const { p.setCompositionMode(QPainter::CompositionMode_SourceOver); }
    void markLines(std::initializer_list<QPointF> points, qreal scale = 1.0) const
    {
        beginMark();
        p.setPen(markPen(scale));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF(points));
        endMark();
    }
    void markDot(QPointF c, qreal r) const
    {
        beginMark();
        p.setPen(Qt::NoPen);
        p.setBrush(markColor());
        p.drawEllipse(c, r, r);
        endMark();
    }
};

constexpr QPointF C(0.5, 0.5);

void check(const Art& a, qreal s = 1.0, QPointF at = C)
{
    // The offsets are taken from the centre and shrunk by s, while the stroke keeps its width.
    // With s = 0.62 the tick runs from (0.314, 0.512) to about (0.692, 0.370), inside the ring of
    // radius 0.42.
    a.lines({at + QPointF(-0.30, 0.02) * s, at + QPointF(-0.09, 0.23) * s, at + QPointF(0.31, -0.21) * s});
}

void checkMark(const Art& a)
{
    a.markLines({QPointF(0.30, 0.52), QPointF(0.44, 0.66), QPointF(0.70, 0.37)});
}

void exclamationMark(const Art& a, qreal top, qreal bottom, qreal dotY)
{
    a.markLines({QPointF(0.5, top), QPointF(0.5, bottom)});
    // The dot's diameter is 1.3 strokes, slightly wider than the bar above it, so it stays visible
    // at small sizes.
    a.markDot(QPointF(0.5, dotY), a.stroke * 0.65);
}

void infoMark(const Art& a, bool asMark)
{
    // Both branches share the same geometry; they differ in whether the letter is a mark on a
    // filled disc or drawn in the symbol's colour inside a ring.
    if (asMark) {
        a.markDot(QPointF(0.5, 0.31), a.stroke * 0.7);
        a.markLines({QPointF(0.5, 0.46), QPointF(0.5, 0.72)});
    } else {
        a.disc(QPointF(0.5, 0.31), a.stroke * 0.7);
        a.line(QPointF(0.5, 0.46), QPointF(0.5, 0.72));
    }
}

QPainterPath star4(QPointF c, qreal r)
{
    // Four points joined by inward curves.
    QPainterPath path(c + QPointF(0, -r));
    const QPointF tips[] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};
    QPointF from(0, -r);
    for (const QPointF& to : tips) {
        // The control point lies close to the centre, which bends each side inwards. For r = 0.34,
        // the side from the top to the right tip has its control at (0.041, -0.041) from the
        // centre, where a straight side would pass (0.17, -0.17).
        path.quadTo(c + (from + to) * 0.12, c + to);
        from = to;
    }
    path.closeSubpath();
    return path;
}

QPainterPath gear(int teeth, qreal outer, qreal inner)
{
    QPainterPath path;
    const int n = teeth * 4;
    for (int i = 0; i < n; ++i) {
        // Each tooth takes four points, two on the outer radius and two on the inner. Eight teeth
        // make 32 points 11.25° apart, and the half step back puts the first two at -5.6° and
        // +5.6°, so a tooth is centred on angle 0.
        const qreal angle = (i - 0.5) * 2 * M_PI / n;
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF pt(0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

using Drawing = std::function<void(const Art&)>;

struct Entry {
    // This must not be null, since drawTheme() reads its first character.
    const char* theme;
    Drawing draw;
};

const std::map<QString, Entry>& table()
{
    // The map is built once and never changed, so references to its entries stay valid for the
    // whole run. Entries are ordered by name, not by their place here, and a repeated name would
    // keep only its first entry.
    static const std::map<QString, Entry> t = {
        {"chevron.down", {"pan-down-symbolic", [](const Art& a) {
             a.lines({{0.22, 0.36}, {0.5, 0.64}, {0.78, 0.36}});
         }}},
        {"chevron.up", {"pan-up-symbolic", [](const Art& a) {
             a.lines({{0.22, 0.64}, {0.5, 0.36}, {0.78, 0.64}});
         }}},
        {"chevron.right", {"pan-end-symbolic", [](const Art& a) {
             a.lines({{0.36, 0.22}, {0.64, 0.5}, {0.36, 0.78}});
         }}},
        {"chevron.left.forwardslash.chevron.right", {"", [](const Art& a) {
             a.lines({{0.28, 0.28}, {0.06, 0.5}, {0.28, 0.72}});
             a.lines({{0.72, 0.28}, {0.94, 0.5}, {0.72, 0.72}});
             a.line({0.59, 0.18}, {0.41, 0.82});
         }}},
        {"ellipsis", {"view-more-horizontal-symbolic", [](const Art& a) {
             // The floor keeps the dots readable at light weights: a stroke of 0.08 would give
             // 0.064 and is raised to 0.075, while 0.13 gives 0.104.
             const qreal r = std::max(0.075, a.stroke * 0.8);
             for (qreal x : {0.18, 0.5, 0.82})
                 a.disc({x, 0.5}, r);
         }}},
        {"circle", {"radio-symbolic", [](const Art& a) { a.ring(C, 0.42); }}},
        {"square.grid.2x2", {"view-grid-symbolic", [](const Art& a) {
             for (qreal x : {0.1, 0.56})
                 for (qreal y : {0.1, 0.56})
                     a.roundRect(QRectF(x, y, 0.34, 0.34), 0.08, false);
         }}},
        {"square.grid.2x2.fill", {"view-app-grid-symbolic", [](const Art& a) {
             for (qreal x : {0.08, 0.54})
                 for (qreal y : {0.08, 0.54})
                     a.roundRect(QRectF(x, y, 0.38, 0.38), 0.09, true);
         }}},
        {"checkmark", {"object-select-symbolic", [](const Art& a) { check(a); }}},
        {"checkmark.circle", {"", [](const Art& a) {
             a.ring(C, 0.42);
             check(a, 0.62);
         }}},
        {"checkmark.circle.fill", {"emblem-ok-symbolic", [](const Art& a) {
             a.disc(C, 0.46);
             checkMark(a);
         }}},
        {"checkmark.seal.fill", {"emblem-default-symbolic", [](const Art& a) {
             QPainterPath seal;
             for (int i = 0; i < 24; ++i) {
                 const qreal angle = i * M_PI / 12;
                 // Alternating radii every 15° give the rim twelve points.
                 const qreal r = i % 2 == 0 ? 0.47 : 0.40;
                 const QPointF pt(0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle));
                 i == 0 ? seal.moveTo(pt) : seal.lineTo(pt);
             }
             seal.closeSubpath();
             a.p.setPen(Qt::NoPen);
             a.p.fillPath(seal, a.color);
             checkMark(a);
         }}},
        {"xmark", {"window-close-symbolic", [](const Art& a) {
             a.line({0.24, 0.24}, {0.76, 0.76});
             a.line({0.76, 0.24}, {0.24, 0.76});
         }}},
        {"xmark.circle.fill", {"process-stop-symbolic", [](const Art& a) {
             a.disc(C, 0.46);
             a.markLines({{0.34, 0.34}, {0.66, 0.66}});
             a.markLines({{0.66, 0.34}, {0.34, 0.66}});
         }}},
        {"circle.lefthalf.filled", {"", [](const Art& a) {
             a.ring(C, 0.42);
             QPainterPath half;
             half.moveTo(0.5, 0.08);
             // Starting at the top of the ring, the arc sweeps 180° counterclockwise through the
             // left side to the bottom, and closing the path adds the straight edge. The rectangle
             // matches the ring's centre and its radius of 0.42.
             half.arcTo(QRectF(0.08, 0.08, 0.84, 0.84), 90, 180);
             half.closeSubpath();
             a.p.fillPath(half, a.color);
         }}},
        {"folder", {"folder-symbolic", [](const Art& a) {
             a.lines({{0.08, 0.22}, {0.38, 0.22}, {0.46, 0.31}, {0.92, 0.31}, {0.92, 0.80}, {0.08, 0.80}}, true);
             a.line({0.08, 0.40}, {0.92, 0.40}, 0.7);
         }}},
        {"magnifyingglass", {"edit-find-symbolic", [](const Art& a) {
             a.ring({0.42, 0.42}, 0.29);
             a.line({0.63, 0.63}, {0.88, 0.88}, 1.2);
         }}},
        {"touchid", {"auth-fingerprint-symbolic", [](const Art& a) {
             a.p.setPen(a.pen(0.75));
             a.p.setBrush(Qt::NoBrush);
             const qreal radii[] = {0.10, 0.20, 0.30, 0.41};
             const int spans[] = {300, 250, 220, 200};
             for (int i = 0; i < 4; ++i) {
                 const qreal r = radii[i];
                 const QRectF box(0.5 - r, 0.54 - r, 2 * r, 2 * r);
                 // QPainter takes angles in sixteenths of a degree, counterclockwise from three
                 // o'clock. Subtracting half the span centres each arc on the top, then the arcs
                 // tilt by turns: the first starts at 90 - 150 - 10 = -70°, the second at 90 - 125
                 // + 20 = -15°.
                 a.p.drawArc(box, int((90 - spans[i] / 2.0 + (i % 2 ? 20 : -10)) * 16), spans[i] * 16);
             }
         }}},
        {"arrow.clockwise", {"view-refresh-symbolic", [](const Art& a) {
             a.p.setPen(a.pen());
             a.p.setBrush(Qt::NoBrush);
             const QRectF box(0.16, 0.18, 0.68, 0.68);
             // The arc covers 60° to 360°, leaving the gap between three o'clock and the head.
             a.p.drawArc(box, 60 * 16, 300 * 16);
             // Head at the arc's start (60°), pointing along the clockwise turn.
             const QPointF tip(0.5 + 0.34 * std::cos(M_PI / 3), 0.52 - 0.34 * std::sin(M_PI / 3));
             // The three corners are set around the arc's start, about (0.67, 0.226). The sine was
             // subtracted there because y grows downwards while arc angles run counterclockwise.
             a.fillPolygon({tip + QPointF(0.12, 0.06), tip + QPointF(-0.10, -0.12), tip + QPointF(-0.06, 0.14)});
         }}},
        {"exclamationmark.triangle", {"dialog-warning-symbolic", [](const Art& a) {
             a.lines({{0.5, 0.10}, {0.93, 0.86}, {0.07, 0.86}}, true);
             a.line({0.5, 0.38}, {0.5, 0.60});
             a.disc({0.5, 0.73}, a.stroke * 0.65);
         }}},
        {"exclamationmark.triangle.fill", {"dialog-warning-symbolic", [](const Art& a) {
             // The heavier outline, in the fill's colour, rounds the triangle's corners and
             // fattens it.
             a.p.setPen(a.pen(1.4));
             a.p.setBrush(a.color);
             a.p.drawPolygon(QPolygonF({QPointF(0.5, 0.10), QPointF(0.93, 0.86), QPointF(0.07, 0.86)}));
             exclamationMark(a, 0.38, 0.60, 0.73);
         }}},
        {"exclamationmark.octagon.fill", {"dialog-error-symbolic", [](const Art& a) {
             QPolygonF oct;
             for (int i = 0; i < 8; ++i) {
                 // The half step turns the octagon by 22.5°, so it has flat sides at the top and
                 // bottom instead of corners.
                 const qreal angle = (i + 0.5) * M_PI / 4;
                 oct << QPointF(0.5 + 0.46 * std::cos(angle), 0.5 + 0.46 * std::sin(angle));
             }
             a.p.setPen(a.pen(0.6));
             a.p.setBrush(a.color);
             a.p.drawPolygon(oct);
             exclamationMark(a, 0.26, 0.56, 0.72);
         }}},
        {"info.circle", {"dialog-information-symbolic", [](const Art& a) {
             a.ring(C, 0.42);
             infoMark(a, false);
         }}},
        {"info.circle.fill", {"dialog-information-symbolic", [](const Art& a) {
             a.disc(C, 0.46);
             infoMark(a, true);
         }}},
        {"arrow.up.circle.fill", {"", [](const Art& a) {
             a.disc(C, 0.46);
             a.markLines({{0.5, 0.72}, {0.5, 0.30}});
             a.markLines({{0.33, 0.46}, {0.5, 0.29}, {0.67, 0.46}});
         }}},
        {"server.rack", {"network-server-symbolic", [](const Art& a) {
             for (qreal y : {0.10, 0.38, 0.66}) {
                 a.roundRect(QRectF(0.10, y, 0.80, 0.22), 0.06, false);
                 a.disc({0.24, y + 0.11}, a.stroke * 0.55);
             }
         }}},
        {"clock", {"preferences-system-time-symbolic", [](const Art& a) {
             a.ring(C, 0.42);
             a.lines({{0.5, 0.24}, {0.5, 0.5}, {0.67, 0.6}});
         }}},
        {"shippingbox", {"package-x-generic-symbolic", [](const Art& a) {
             a.lines({{0.5, 0.08}, {0.9, 0.28}, {0.9, 0.72}, {0.5, 0.92}, {0.1, 0.72}, {0.1, 0.28}}, true);
             a.lines({{0.1, 0.28}, {0.5, 0.48}, {0.9, 0.28}}, false, 0.8);
             a.line({0.5, 0.48}, {0.5, 0.92}, 0.8);
             a.line({0.3, 0.18}, {0.7, 0.38}, 0.7);
         }}},
        {"crown.fill", {"", [](const Art& a) {
             a.fillPolygon({{0.08, 0.28}, {0.3, 0.52}, {0.5, 0.2}, {0.7, 0.52}, {0.92, 0.28}, {0.82, 0.76}, {0.18, 0.76}});
             a.roundRect(QRectF(0.18, 0.80, 0.64, 0.08), 0.03, true);
         }}},
        {"person.crop.circle.fill", {"avatar-default-symbolic", [](const Art& a) {
             a.disc(C, 0.46);
             a.markDot({0.5, 0.38}, 0.15);
             QPainterPath body;
             body.addEllipse(QRectF(0.22, 0.60, 0.56, 0.40));
             QPainterPath inside;
             inside.addEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
             a.beginMark();
             // The shoulders' ellipse reaches down to y = 1.0, but the disc ends at 0.96.
             // Intersecting the two keeps a coloured mark from spilling outside the disc.
             a.p.fillPath(body.intersected(inside), a.markColor());
             a.endMark();
         }}},
        {"square.stack.3d.up", {"", [](const Art& a) {
             a.lines({{0.5, 0.10}, {0.9, 0.30}, {0.5, 0.50}, {0.1, 0.30}}, true);
             a.lines({{0.1, 0.48}, {0.5, 0.68}, {0.9, 0.48}});
             a.lines({{0.1, 0.66}, {0.5, 0.86}, {0.9, 0.66}});
         }}},
        {"square.stack.3d.up.fill", {"", [](const Art& a) {
             a.fillPolygon({{0.5, 0.10}, {0.9, 0.30}, {0.5, 0.50}, {0.1, 0.30}});
             // The lower layers are open lines that show just their front edges, as if the top one
             // covered the rest.
             a.lines({{0.1, 0.48}, {0.5, 0.68}, {0.9, 0.48}});
             a.lines({{0.1, 0.66}, {0.5, 0.86}, {0.9, 0.66}});
         }}},
        {"network", {"network-workgroup-symbolic", [](const Art& a) {
             a.ring(C, 0.42);
             a.p.setPen(a.pen(0.75));
             a.p.drawEllipse(QRectF(0.32, 0.08, 0.36, 0.84));
             a.line({0.08, 0.5}, {0.92, 0.5}, 0.75);
             a.line({0.16, 0.30}, {0.84, 0.30}, 0.6);
             a.line({0.16, 0.70}, {0.84, 0.70}, 0.6);
         }}},
        {"internaldrive", {"drive-harddisk-symbolic", [](const Art& a) {
             a.roundRect(QRectF(0.06, 0.30, 0.88, 0.40), 0.08, false);
             a.disc({0.76, 0.5}, a.stroke * 0.6);
             a.line({0.18, 0.5}, {0.52, 0.5}, 0.7);
         }}},
        {"hourglass", {"", [](const Art& a) {
             a.line({0.24, 0.10}, {0.76, 0.10});
             a.line({0.24, 0.90}, {0.76, 0.90});
             // Each side runs from the top bar through the centre to the bottom bar, so the two
             // lines meet at the neck.
             a.lines({{0.32, 0.10}, {0.32, 0.26}, {0.5, 0.5}, {0.32, 0.74}, {0.32, 0.90}}, false, 0.8);
             a.lines({{0.68, 0.10}, {0.68, 0.26}, {0.5, 0.5}, {0.68, 0.74}, {0.68, 0.90}}, false, 0.8);
         }}},
        {"sparkles", {"", [](const Art& a) {
             a.p.setPen(Qt::NoPen);
             a.p.fillPath(star4({0.40, 0.58}, 0.34), a.color);
             a.p.fillPath(star4({0.78, 0.20}, 0.15), a.color);
             a.p.fillPath(star4({0.80, 0.82}, 0.10), a.color);
         }}},
        {"flask", {"applications-science-symbolic", [](const Art& a) {
             a.lines({{0.40, 0.10}, {0.40, 0.40}, {0.13, 0.86}, {0.87, 0.86}, {0.60, 0.40}, {0.60, 0.10}}, true);
             a.line({0.32, 0.10}, {0.68, 0.10});
             a.line({0.27, 0.63}, {0.73, 0.63}, 0.7);
         }}},
        {"text.alignleft", {"format-justify-left-symbolic", [](const Art& a) {
             a.line({0.10, 0.22}, {0.90, 0.22});
             a.line({0.10, 0.42}, {0.66, 0.42});
             a.line({0.10, 0.62}, {0.90, 0.62});
             a.line({0.10, 0.82}, {0.58, 0.82});
         }}},
        {"hammer", {"applications-engineering-symbolic", [](const Art& a) {
             // A slanted handle with the head across its top end, its face wider than its claw.
             const QPointF d(0.616, -0.788);
             // This is perpendicular to d, and both have a length of about 1, so the head can be
             // laid out in distances across and along the handle.
             const QPointF n(0.788, 0.616);
             const QPointF c(0.60, 0.33);
             a.line({0.20, 0.88}, c - d * 0.02, 1.35);
             // The corners go round the head in order, from the flat end at -0.30 across the
             // handle to the tapered end at +0.30.
             a.fillPolygon({c - n * 0.30 - d * 0.11, c - n * 0.30 + d * 0.11, c + n * 0.22 + d * 0.08,
                 c + n * 0.30 + d * 0.02, c + n * 0.30 - d * 0.06, c + n * 0.22 - d * 0.11});
         }}},
        {"key", {"dialog-password-symbolic", [](const Art& a) {
             a.ring({0.28, 0.5}, 0.17);
             a.line({0.45, 0.5}, {0.90, 0.5});
             a.line({0.80, 0.5}, {0.80, 0.66});
             a.line({0.66, 0.5}, {0.66, 0.61});
         }}},
        {"gearshape", {"emblem-system-symbolic", [](const Art& a) {
             QPainterPath g = gear(8, 0.47, 0.36);
             QPainterPath hole;
             hole.addEllipse(C, 0.15, 0.15);
             a.p.setPen(Qt::NoPen);
             // The hole is taken out of the path itself, so it stays transparent whatever the mark
             // colour is.
             a.p.fillPath(g.subtracted(hole), a.color);
         }}},
        {"building.2", {"", [](const Art& a) {
             a.lines({{0.10, 0.90}, {0.10, 0.14}, {0.54, 0.14}, {0.54, 0.90}}, false);
             a.lines({{0.54, 0.40}, {0.90, 0.40}, {0.90, 0.90}}, false);
             a.line({0.04, 0.90}, {0.96, 0.90});
             for (qreal y : {0.28, 0.46, 0.64})
                 for (qreal x : {0.24, 0.40})
                     a.disc({x, y}, a.stroke * 0.55);
             for (qreal y : {0.56, 0.72})
                 a.disc({0.72, y}, a.stroke * 0.55);
         }}},
        {"slider.horizontal.3", {"", [](const Art& a) {
             const qreal knobs[] = {0.66, 0.34, 0.56};
             const qreal ys[] = {0.22, 0.5, 0.78};
             // The two arrays are read in step: each row's knob sits at its own x on the line at
             // the same index.
             for (int i = 0; i < 3; ++i) {
                 a.line({0.08, ys[i]}, {0.92, ys[i]}, 0.8);
                 a.disc({knobs[i], ys[i]}, 0.10);
             }
         }}},
    };
    return t;
}

qreal strokeFor(QFont::Weight weight)
{
    // The tests go from heavy to light and the first match wins, so a weight between two steps
    // takes the lower step's stroke, and anything below Medium gets 0.08.
    if (weight >= QFont::Bold)
        return 0.13;
    if (weight >= QFont::DemiBold)
        return 0.11;
    if (weight >= QFont::Medium)
        return 0.095;
    return 0.08;
}

// The art's own square inside the symbol's side.
QRectF artBox(const QRectF& box, qreal size)
{
    // The art is slightly smaller than the box that side() reserves: size 20 gives a square of 21
    // centred in a side of 24, leaving 1.5 around it.
    const qreal s = size * 1.05;
    return QRectF(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
}

void drawInto(QPainter& painter, const QRectF& box, const Entry& entry, qreal size, QFont::Weight weight,
              const QColor& color, const QColor& mark)
{
    const QRectF art = artBox(box, size);
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A layer of its own, so cut-out marks cut only the symbol.
    QImage layer(QSize(int(std::ceil(art.width() * scale)), int(std::ceil(art.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        // The unit square is stretched over the layer's real pixels: an art side of 21 at a pixel
        // ratio of 2 makes a layer of 42 by 42.
        p.scale(layer.width(), layer.height());
        entry.draw(Art{p, strokeFor(weight), color, mark});
    }
    // The ratio is set only after drawing, since a painter opened on an image that already has one
    // would apply it on top of the scale above.
    layer.setDevicePixelRatio(scale);
    painter.drawImage(art.topLeft(), layer);
}

bool drawTheme(QPainter& painter, const QRectF& box, const Entry& entry, qreal size, const QColor& color)
{
    // A false result, here or below, means nothing has been painted yet, so the caller can fall
    // back to the drawing. The weight plays no part in a theme icon.
    if (!*entry.theme || !QIcon::hasThemeIcon(QString::fromLatin1(entry.theme)))
        return false;
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(entry.theme));
    const QRectF art = artBox(box, size);
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize px(int(std::ceil(art.width() * scale)), int(std::ceil(art.height() * scale)));
    QImage image = icon.pixmap(px).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    // Symbolic icons are shapes: take their alpha, in our colour.
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The fill replaces the icon's own colours but keeps its transparency, so a multicoloured
        // icon would come out as a flat silhouette.
        p.fillRect(image.rect(), color);
    }
    image.setDevicePixelRatio(scale);
    // The target's size comes from the image itself, so a pixmap of another size than requested is
    // not stretched to fit.
    painter.drawImage(QRectF(art.topLeft(), QSizeF(image.size()) / scale), image);
    return true;
}

} // namespace

namespace Symbols {

QStringList names()
{
    QStringList out;
    // The names come out in the map's sorted order.
    for (const auto& [name, entry] : table())
        out << name;
    return out;
}

bool known(const QString& name)
{
    return table().count(name) > 0;
}

QString themeIcon(const QString& name)
{
    const auto it = table().find(name);
    // An unknown name gives a null string rather than an error.
    return it == table().end() ? QString() : QString::fromLatin1(it->second.theme);
}

qreal side(qreal size)
{
    // Rounding up gives layouts a whole number: size 13 makes 15.6 and so 16.
    return std::ceil(size * 1.2);
}

void paint(QPainter& painter, const QRectF& box, const QString& name, qreal size, QFont::Weight weight,
           const QColor& color, const QColor& mark)
{
    const auto it = table().find(name);
    // An unknown name paints nothing and reports nothing; known() lets a caller check beforehand.
    if (it == table().end())
        return;
    // A theme icon has one colour: a symbol with a mark of another colour is always our drawing.
    if (!mark.isValid() && drawTheme(painter, box, it->second, size, color))
        return;
    drawInto(painter, box, it->second, size, weight, color, mark);
}

void paintDrawn(QPainter& painter, const QRectF& box, const QString& name, qreal size, QFont::Weight weight,
                const QColor& color, const QColor& mark)
{
    // The theme is skipped here, so the result does not depend on the icons installed and always
    // follows the weight.
    const auto it = table().find(name);
    if (it != table().end())
        drawInto(painter, box, it->second, size, weight, color, mark);
}

QPixmap pixmap(const QString& name, qreal size, QFont::Weight weight, const QColor& color, const QColor& mark,
               qreal devicePixelRatio)
{
    const qreal s = side(size);
    // The pixmap is sized in device pixels: size 13 has side 16, which at a ratio of 1.5 makes 24
    // by 24.
    QPixmap pm(QSize(int(std::ceil(s * devicePixelRatio)), int(std::ceil(s * devicePixelRatio))));
    // The ratio has to be set before the painter opens, so that the box of s by s below is in
    // logical units and fills the whole pixmap.
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, and an unknown name paints nothing over them, so this
    // fill makes the result fully transparent in that case.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(0, 0, s, s), name, size, weight, color, mark);
    return pm;
}

} // namespace Symbols
