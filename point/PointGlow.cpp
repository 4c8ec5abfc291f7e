/*
 * Paints the flat two-dimensional layers that go with a point's body. drawPointGlow works from
 * back to front: a contact shadow on a light appearance, then the steady glow, then the bloom,
 * skipping each layer that would be too faint or too small. Both glows share one gradient builder
 * and differ in colour, strength and width. drawPointFallbackBody paints a dark disc with a
 * coloured light in its lower part. Both functions save and restore the painter, so the caller's
 * pen, brush and transform survive.
 */
#include "PointGlow.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr PointRGB shadowInk{20.0 / 255, 22.0 / 255, 30.0 / 255};

// Flat under the body, then falling to nothing at the edge of the view: 12 stops.
QRadialGradient glowGradient(QPointF centre, double radius, double rho, const PointRGB& colour,
                             double opacity, double width, double power)
{
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, pointColor(colour, opacity));
    gradient.setColorAt(0.98 * rho, pointColor(colour, opacity));
    for (int i = 1; i <= 10; ++i) {
        // Ten stops spread evenly from the body's edge to the rim. With rho 0.5, i = 5 gives L
        // 0.75, d 0.25 and fall 0.75, so the exponential is cut by 0.5625; at i = 10 fall reaches
        // 0, so the glow ends without a visible rim.
        const double L = rho + (1 - rho) * i / 10.0;
        const double d = L - rho;
        const double fall = 1 - std::pow(d / (1 - rho), 2);
        const double a = opacity * std::exp(-std::pow(d / width, power)) * fall * fall;
        gradient.setColorAt(std::min(L, 1.0), pointColor(colour, a));
    }
    return gradient;
}

void fillCircle(QPainter& painter, QPointF centre, double radius, const QBrush& brush)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

void drawPointGlow(QPainter& painter, const PointGeometry& geometry, const PointFrameValues& v,
                   const PointFrameColors& colors, bool light)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double half = geometry.size / 2;
    // Kept below 1 because glowGradient divides by 1 - rho.
    const double rho = std::clamp(geometry.R / half, 0.0, 0.999);
    const QPointF centre(geometry.cx, geometry.cy);

    double b = 0;
    // A negative bloom means none is running. Otherwise it climbs to 1 in 0.22 s and then decays:
    // at 0.72 s it is exp(-1), about 0.37.
    if (v.bloom >= 0)
        b = v.bloom < 0.22 ? v.bloom / 0.22 : std::exp(-2 * (v.bloom - 0.22));
    // A full hold dims the glow by 65%. Energy counts just as far as the point is not alive;
    // running at rest gives about 0.32 + 0.04 = 0.36.
    const double g = v.breath * (1 - 0.65 * v.hold)
        * (0.32 * v.alive + v.shell * (0.1 * v.energy * (1 - v.alive) + 0.04));
    const double ap = light ? 0.65 : 1.0;

    if (light && v.shell > 0.01) {
        const double radius = 0.95 * geometry.R;
        if (radius > 0.01) {
            painter.save();
            // Moves the origin near the body's lowest point and flattens the circle to a fifth of
            // its height. The inner save and restore keep this transform away from the glows.
            painter.translate(geometry.cx, geometry.cy + 0.98 * geometry.R);
            painter.scale(1, 0.2);
            QRadialGradient shadow(QPointF(0, 0), radius);
            shadow.setColorAt(0, pointColor(shadowInk, 0.22 * v.shell));
            shadow.setColorAt(1, pointColor(shadowInk, 0));
            fillCircle(painter, QPointF(0, 0), radius, shadow);
            painter.restore();
        }
    }

    const double reach = 0.99 * half;
    if (g > 0.003 && reach > 0.01) {
        const PointRGB c = pointMix(colors.a1, colors.a2, 0.35);
        fillCircle(painter, centre, reach,
                   glowGradient(centre, reach, rho, c, g * ap, 0.24, 1.15));
    }
    if (b > 0.003 && reach > 0.01) {
        const PointRGB c = pointMix(colors.a2, colors.a1, 0.4);
        // The bloom widens from 0.04 to 0.18 during its first second, so it spreads while it
        // fades.
        const double w = 0.14 * std::min(v.bloom, 1.0) + 0.04;
        fillCircle(painter, centre, reach,
                   glowGradient(centre, reach, rho, c, ap * b * 0.55, w, 0.8));
    }
    painter.restore();
}

void drawPointFallbackBody(QPainter& painter, const PointGeometry& geometry,
                           const PointFrameValues& v, const PointFrameColors& colors, bool light)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const PointRGB base = light ? PointRGB{0.08, 0.09, 0.11} : PointRGB{0.03, 0.035, 0.05};
    fillCircle(painter, QPointF(geometry.cx, geometry.cy), geometry.R, pointColor(base, 1));

    const double r = 1.1 * geometry.R;
    if (r > 0.01) {
        const QPointF below(geometry.cx, geometry.cy + 0.3 * geometry.R);
        QRadialGradient glow(below, r);
        // Opacity runs from 0.25 for a point with no energy to 0.95 for one fully alive.
        glow.setColorAt(0, pointColor(colors.a1, 0.7 * std::max(v.alive, 0.6 * v.energy) + 0.25));
        glow.setColorAt(1, pointColor(colors.a3, 0.05));
        fillCircle(painter, below, r, glow);
    }
    painter.restore();
}
