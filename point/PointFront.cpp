/*
 * Draws the marks in front of the orb's body for one frame, turning geometry, values and colours
 * into strokes on the caller's painter. drawPointFront derives one Marks and passes it by const
 * reference to the step ring code here and to the ring functions declared in PointFrontMarks.h.
 * The step ring is painted segment by segment, each in layers from its track up to its cue. This
 * code keeps no state of its own between frames: motion comes from the ages and strengths in
 * PointFrameValues. The helpers change pen and brush without restoring them, so the save and
 * restore in drawPointFront shield the caller.
 */
#include "PointFront.h"

#include "PointFrontMarks.h"
#include "PointShadowLayer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PointFrontMarks {

namespace {
constexpr double pi = std::numbers::pi;
constexpr PointRGB whiteInk = PointInk::white;
constexpr double degree = pi / 180;
}

// Geometry, values and colours are held by reference, so all three must outlive the Marks;
// drawPointFront uses it only within one call.
Marks::Marks(const PointGeometry& g, const PointFrameValues& v, const PointFrameColors& c,
             bool light_, bool mini_, bool still_, double cueBreath_)
    : geometry(g), values(v), colors(c), light(light_), mini(mini_), still(still_),
      cueBreath(cueBreath_)
{
    k = g.k();
    // A mini size of 45 gives 0.5, raised to 0.7; from 90 upwards it stays 1. The hairline has the
    // higher floor of 0.75, so thin lines shrink less than the other mini widths.
    m = mini ? std::clamp(g.size / 90, 0.7, 1.0) : 1.0;
    lw = mini ? std::max(m, 0.75) : 1.0;
    rim = 1.25 * g.R;
    gap = v.state.indeterminate() ? 0.0 : (mini ? 0.16 : 0.075);
    ink = light ? PointRGB{0.08, 0.09, 0.1} : whiteInk;
    segment = light ? c.ink : pointMix(c.a2, whiteInk, 0.35);
    stepColor = light ? c.ink : c.a2;
    track = light ? 0.17 : 0.15;
    // While starting, the step marks give way as the hold fills: halo 1 and hold 0.25 give 0.75.
    // The ring radius follows, here 0.99 of the rim, and reaches 0.96 of it at strength 0.
    s = v.halo * (v.state.isStarting() ? 1 - v.hold : 1.0);
    rr = rim * (0.96 + 0.04 * s);
    tick = mini ? 4.5 * m : 9 * k;
}

// Angles grow clockwise on screen because y points down, and the quarter turn taken off puts
// segment 0 at the top. Half the gap is cut from each end: with 4 steps and a gap of 0.075,
// segment 1 runs from 0.0375 to about 1.533. The step count must not be 0.
double Marks::from(int j) const
{
    const int n = values.state.steps();
    return j * 2 * pi / n - pi / 2 + gap / 2;
}

double Marks::to(int j) const
{
    const int n = values.state.steps();
    return (j + 1) * 2 * pi / n - pi / 2 - gap / 2;
}

void arc(QPainter& painter, double cx, double cy, double radius, double from, double to,
         double width, const QColor& colour, Qt::PenCapStyle cap)
{
    // The negated comparisons reject NaN as well as empty or reversed arcs, so callers may pass a
    // span that has shrunk to nothing.
    if (!(from < to) || !(width > 0))
        return;
    // A quarter turn at radius 100 is about 157 long and gets 104 pieces; the floor of 6 keeps
    // tiny arcs round.
    const int n = std::max(6, int(radius * (to - from) / 1.5));
    QPolygonF line;
    line.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double a = from + (to - from) * i / n;
        line << QPointF(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    QPen pen(colour, width, Qt::SolidLine, cap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
}

void circle(QPainter& painter, double cx, double cy, double radius, double width,
            const QColor& colour)
{
    if (!(width > 0) || !(radius > 0))
        return;
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(cx, cy), radius, radius);
}

void stepBand(QPainter& painter, double cx, double cy, double radius, double from, double to,
              double age, const std::function<double(double)>& width,
              const PointFrameColors& colors, bool light, double hv)
{
    // The phase restarts at 0 every 1.5 s, and the head travels the segment on an eased version of
    // it. The tail is a fixed 60% of the segment.
    const double phase = std::fmod(age / 1.5, 1.0);
    const double head = from + (to - from) * pointEaseInOut(phase);
    const double tail = 0.6 * (to - from);
    // Strength falls to 0.15 where the phase wraps and reaches 1 halfway, at age 0.75, which
    // softens the head's jump back to the start.
    const double envelope = 0.15 + 0.85 * std::sin(pi * phase);
    for (int i = 0; i < 16; ++i) {
        const double h = (i + 1) / 16.0;
        // Slice i ends where slice i + 1 starts. Clamping to `from` keeps the tail out of the
        // previous segment while the head is still near the start.
        const double start = std::max(from, head - tail * (1 - i / 16.0));
        const double end = std::max(from, head - tail * (1 - h));
        const double w = width(h);
        if (!(start < end + 0.002) || !(w > 0))
            continue;
        const PointRGB c = light ? colors.ink : pointMix(colors.a2, whiteInk, 0.7 * h);
        // The extra 0.002 radians close the seams between slices. Flat caps matter here: round
        // ones would overlap the translucent neighbours and show as beads. Opacity grows with h
        // squared, so the tail fades out.
        arc(painter, cx, cy, radius, start, end + 0.002, w, pointColor(c, hv * envelope * h * h),
            Qt::FlatCap);
    }
}

void ringBand(QPainter& painter, double cx, double cy, double inner, double outer,
              const PointRGB& colour, double peak)
{
    // A negative inner radius becomes 0 before the comparison, so the band turns into a disc and
    // the gradient stops stay within 0 to 1.
    inner = std::max(inner, 0.0);
    if (!(outer > inner))
        return;
    QPainterPath band;
    band.setFillRule(Qt::OddEvenFill);
    band.addEllipse(QPointF(cx, cy), outer, outer);
    band.addEllipse(QPointF(cx, cy), inner, inner);
    // The gradient runs from the inner radius to the outer one.
    QRadialGradient gradient(QPointF(cx, cy), outer);
    // Stops are fractions of the outer radius: radii 60 and 100 give 0.6, with the peak at 0.8,
    // which is radius 80.
    const double start = inner / outer;
    gradient.setColorAt(0, pointColor(colour, 0));
    gradient.setColorAt(start, pointColor(colour, 0));
    gradient.setColorAt((start + 1) / 2, pointColor(colour, peak));
    gradient.setColorAt(1, pointColor(colour, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(band);
}

} // namespace PointFrontMarks

namespace {

using namespace PointFrontMarks;
using Kind = PointState::Kind;

// A step that needs attention or has failed gets no track, since drawCue paints that segment
// itself. After a failure the later steps drop to 35% of the track's opacity. An indeterminate
// state returns earlier with a full circle, so its cue lies on top of that.
void drawTrack(QPainter& p, const Marks& mk, int j)
{
    const PointFrameValues& v = mk.values;
    const double cx = mk.geometry.cx;
    const double cy = mk.geometry.cy;
    if (v.state.indeterminate()) {
        circle(p, cx, cy, mk.rr, mk.lw, pointColor(mk.ink, mk.track * mk.s));
        return;
    }
    const int step = v.state.step();
    double opacity = mk.track * mk.s;
    if (v.state.kind() == Kind::needsYou) {
        if (j == step)
            return;
    } else if (v.state.kind() == Kind::failed) {
        if (j == step)
            return;
        if (j > step)
            opacity *= 0.35;
    }
    arc(p, cx, cy, mk.rr, mk.from(j), mk.to(j), mk.lw, pointColor(mk.ink, opacity), Qt::RoundCap);
}

void drawFill(QPainter& p, const Marks& mk, int j)
{
    const PointFrameValues& v = mk.values;
    // Skipping near-zero fills also avoids the dot that round caps would leave on a very short
    // arc. The index j must stay below 6, the size of seg and lockAge.
    if (!(v.seg[j] > 0.01))
        return;
    const double cx = mk.geometry.cx;
    const double cy = mk.geometry.cy;
    const double from = mk.from(j);
    // The fill reaches the segment's end early: 0.5 covers 57.5% of it, and anything from about
    // 0.87 covers it all.
    const double to = from + (mk.to(j) - from) * std::min(1.15 * v.seg[j], 1.0);
    const bool muted = v.state.kind() == Kind::needsYou || v.state.kind() == Kind::failed;
    const double damp = muted ? 0.6 : 1.0;
    const QColor colour = pointColor(mk.segment, 0.95 * mk.s * damp);
    if (mk.mini) {
        arc(p, cx, cy, mk.rr, from, to, 2 * mk.m, colour, Qt::RoundCap);
        return;
    }
    const double width = 2.2 * mk.k;
    if (mk.light) {
        arc(p, cx, cy, mk.rr, from, to, width, colour, Qt::RoundCap);
        return;
    }
    // On a dark appearance the fill glows in the palette's colour.
    const double reach = mk.rr + width;
    const QRectF bounds(cx - reach, cy - reach, 2 * reach, 2 * reach);
    QRectF tight;
    {
        // The rectangle is found from 25 points on the arc's centre line, then widened by a full
        // line width, so it holds the stroke without spanning the whole ring.
        QPolygonF outline;
        const int n = 24;
        for (int i = 0; i <= n; ++i) {
            const double a = from + (to - from) * i / n;
            outline << QPointF(cx + mk.rr * std::cos(a), cy + mk.rr * std::sin(a));
        }
        tight = outline.boundingRect().adjusted(-width, -width, width, width) & bounds;
    }
    drawWithShadow(p, tight, pointColor(mk.colors.a2, 0.7 * mk.s * damp), 5 * mk.k,
                   [&](QPainter& layer) {
                       arc(layer, cx, cy, mk.rr, from, to, width, colour, Qt::RoundCap);
                   });
}

void drawLockFlash(QPainter& p, const Marks& mk, int j)
{
    const PointFrameValues& v = mk.values;
    if (mk.mini || mk.still || !v.lockAge[j])
        return;
    const double age = *v.lockAge[j];
    if (!(age >= 0 && age < 0.7))
        return;
    // f falls from 1 to 0 over 0.7 s, thinning the stroke and fading it by its square: at age 0.35
    // the width is 4.4 k and the opacity about 0.21.
    const double f = 1 - age / 0.7;
    const double cx = mk.geometry.cx;
    const double cy = mk.geometry.cy;
    const PointRGB lock = mk.light ? mk.segment : PointInk::white;
    arc(p, cx, cy, mk.rr, mk.from(j), mk.to(j), mk.k * (2.4 + 4 * f), pointColor(lock, 0.85 * f * f),
        Qt::RoundCap);
    // The spark sits in the middle of the gap after the segment, on the boundary with the next
    // one.
    const double a = mk.to(j) + mk.gap / 2;
    const QPointF spark(cx + mk.rr * std::cos(a), cy + mk.rr * std::sin(a));
    const double radius = 16 * mk.k;
    if (radius > 0) {
        QRadialGradient gradient(spark, radius);
        gradient.setColorAt(0, pointColor(lock, 0.7 * f));
        gradient.setColorAt(1, pointColor(mk.colors.a2, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(spark, radius, radius);
    }
}

void drawRotatingBand(QPainter& p, const Marks& mk)
{
    const PointFrameValues& v = mk.values;
    // One turn takes 2.75 s, starting at the top. The angle may grow past a full circle, so unlike
    // stepBand there is no clamp, and no dimming is needed to hide a restart.
    const double head = v.stepAge / 2.75 * 2 * std::numbers::pi - std::numbers::pi / 2;
    for (int i = 0; i < 16; ++i) {
        const double h = (i + 1) / 16.0;
        const PointRGB c = mk.light ? mk.colors.ink : pointMix(mk.colors.a2, PointInk::white, 0.7 * h);
        arc(p, mk.geometry.cx, mk.geometry.cy, mk.rr,
            head - 0.36 * std::numbers::pi * (1 - i / 16.0),
            head - 0.36 * std::numbers::pi * (1 - h) + 0.002, mk.k * (1.2 + 1.4 * h),
            pointColor(c, mk.s * h * h), Qt::FlatCap);
    }
}

void drawCurrentStep(QPainter& p, const Marks& mk, int j)
{
    const PointFrameValues& v = mk.values;
    if (!v.state.isStarting() || j != v.state.step())
        return;
    const double cx = mk.geometry.cx;
    const double cy = mk.geometry.cy;
    const double s = mk.s;
    const bool indeterminate = v.state.indeterminate();
    if (mk.mini) {
        if (indeterminate) {
            circle(p, cx, cy, mk.rr, 1.6 * mk.m, pointColor(mk.segment, 0.5 * s));
            return;
        }
        // A still frame has no comet to mark the step, so its plain arc is wider and stronger than
        // the one under the moving band.
        arc(p, cx, cy, mk.rr, mk.from(j), mk.to(j), (mk.still ? 1.6 : 1.2) * mk.m,
            pointColor(mk.segment, (mk.still ? 0.5 : 0.3) * s), Qt::RoundCap);
        if (!mk.still) {
            const double m = mk.m;
            stepBand(p, cx, cy, mk.rr, mk.from(j), mk.to(j), v.stepAge,
                     [m](double h) { return m * (1.1 + 1.5 * h); }, mk.colors, mk.light, s);
        }
        return;
    }
    const QColor under = pointColor(mk.stepColor, 0.32 * s);
    if (indeterminate) {
        circle(p, cx, cy, mk.rr, 1.2 * mk.lw, under);
        if (mk.still)
            circle(p, cx, cy, mk.rr, 2 * mk.k, pointColor(mk.segment, 0.45 * s));
        else
            drawRotatingBand(p, mk);
        return;
    }
    arc(p, cx, cy, mk.rr, mk.from(j), mk.to(j), 1.2 * mk.lw, under, Qt::RoundCap);
    if (mk.still) {
        arc(p, cx, cy, mk.rr, mk.from(j), mk.to(j), 2 * mk.k, pointColor(mk.segment, 0.45 * s),
            Qt::RoundCap);
    } else {
        const double k = mk.k;
        stepBand(p, cx, cy, mk.rr, mk.from(j), mk.to(j), v.stepAge,
                 [k](double h) { return k * (1.2 + 1.4 * h); }, mk.colors, mk.light, s);
    }
}

// The line crosses the ring radially, mostly inwards: with k at 1 on the big orb it runs from 9
// inside the radius to 1.35 outside.
void drawTick(QPainter& p, const Marks& mk, double angle, double width, const QColor& colour)
{
    const double inner = mk.rr - mk.tick;
    const double outer = mk.rr + 0.15 * mk.tick;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(mk.geometry.cx + inner * c, mk.geometry.cy + inner * s),
               QPointF(mk.geometry.cx + outer * c, mk.geometry.cy + outer * s));
}

void drawCue(QPainter& p, const Marks& mk, int j)
{
    const PointFrameValues& v = mk.values;
    const Kind kind = v.state.kind();
    if ((kind != Kind::needsYou && kind != Kind::failed) || j != v.state.step())
        return;
    const double cx = mk.geometry.cx;
    const double cy = mk.geometry.cy;
    const bool indeterminate = v.state.indeterminate();
    if (kind == Kind::needsYou) {
        const double lo = indeterminate ? pointLoneCue.from : mk.from(j);
        const double hi = indeterminate ? pointLoneCue.to : mk.to(j);
        const double mid = (lo + hi) / 2;
        const double width = mk.mini ? 2 * mk.m : 2.4 * mk.k;
        const QColor colour = pointColor(v.cueColor, 0.95 * mk.cueBreath * mk.s * v.cue);
        // The arc is split by a 6 degree opening at its middle. Flat caps keep that opening at
        // full width; a span of 6 degrees or less draws nothing, because arc rejects both halves.
        arc(p, cx, cy, mk.rr, lo, mid - 3 * degree, width, colour, Qt::FlatCap);
        arc(p, cx, cy, mk.rr, mid + 3 * degree, hi, width, colour, Qt::FlatCap);
        return;
    }
    const QColor colour = pointColor(v.cueColor, 0.95 * mk.s * v.cue);
    const double width = mk.mini ? 2 * mk.m : 2.6 * mk.k;
    if (indeterminate) {
        arc(p, cx, cy, mk.rr, pointLoneCue.from, pointLoneCue.to, width, colour, Qt::RoundCap);
        drawTick(p, mk, pointLoneCue.to, width, colour);
        return;
    }
    // A failed step breaks off at 60% of its segment, where the tick stands; the rest follows 0.04
    // radians later as a faint hairline. This cue does not use cueBreath.
    const double split = mk.from(j) + 0.6 * (mk.to(j) - mk.from(j));
    arc(p, cx, cy, mk.rr, mk.from(j), split, width, colour, Qt::RoundCap);
    arc(p, cx, cy, mk.rr, split + 0.04, mk.to(j), mk.lw, pointColor(mk.ink, 0.06 * mk.s),
        Qt::RoundCap);
    drawTick(p, mk, split, width, colour);
}

void drawStepRing(QPainter& p, const Marks& mk)
{
    const int n = mk.values.state.steps();
    // Within a segment the order sets what covers what, with the cue on top. Segment j is finished
    // before j + 1, so the next segment's marks paint over the spark on their shared boundary.
    for (int j = 0; j < n; ++j) {
        drawTrack(p, mk, j);
        drawFill(p, mk, j);
        drawLockFlash(p, mk, j);
        drawCurrentStep(p, mk, j);
        drawCue(p, mk, j);
    }
}

} // namespace

void drawPointFront(QPainter& painter, const PointGeometry& geometry, const PointFrameValues& values,
                    const PointFrameColors& colors, bool light, bool mini, bool still,
                    double cueBreath)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const Marks marks(geometry, values, colors, light, mini, still, cueBreath);
    drawEmptyRing(painter, marks);
    // Below this halo the step ring is skipped whole. The rings after it have their own conditions
    // and may show without any halo.
    if (values.halo > 0.005)
        drawStepRing(painter, marks);
    drawHoldOrRunRing(painter, marks);
    drawChangeRing(painter, marks);
    // Mini points and still frames leave out the bloom, press and stop rings, whose sizes use k
    // without a minimum.
    if (!mini && !still)
        drawMovingRings(painter, marks);
    painter.restore();
}
