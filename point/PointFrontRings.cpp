// The rings around the orb: empty, hold or run, change, and the moving marks of coming alive,
// a press and a stop.
#include "PointFrontMarks.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PointFrontMarks {

namespace {

constexpr double pi = std::numbers::pi;
constexpr PointRGB black{0, 0, 0};

PointRGB holdColour(const Marks& mk)
{
    return mk.light ? mk.colors.ink : pointMix(mk.colors.a2, PointInk::white, 0.3);
}

// The strength c scales both the faint full circle and the arc over it. The arc starts at the top:
// a hold of 0.25 leaves three quarters of a turn, ending at the left. At a hold of 1 arc gets an
// empty span and draws nothing.
void holdRing(QPainter& p, const Marks& mk, double c)
{
    const PointFrameValues& v = mk.values;
    const double cx = mk.geometry.cx;
    const double cy = mk.geometry.cy;
    circle(p, cx, cy, mk.rim, mk.lw, pointColor(mk.ink, 0.08 * c));
    // The arc loses its clockwise end as the hold fills.
    arc(p, cx, cy, mk.rim, -pi / 2, -pi / 2 + (1 - v.hold) * 2 * pi,
        mk.mini ? 1.5 * mk.m : 2 * mk.k, pointColor(holdColour(mk), 0.85 * c), Qt::RoundCap);
}

} // namespace

void drawEmptyRing(QPainter& p, const Marks& mk)
{
    const PointFrameValues& v = mk.values;
    if (v.state.kind() != PointState::Kind::empty || !(v.halo < 0.01))
        return;
    circle(p, mk.geometry.cx, mk.geometry.cy, mk.rim, mk.lw,
           pointColor(mk.ink, mk.light ? 0.1 : 0.08));
}

void drawHoldOrRunRing(QPainter& p, const Marks& mk)
{
    const PointFrameValues& v = mk.values;
    // A run takes precedence over a starting state, so at most one of these rings is drawn. A hold
    // during a run replaces the plain run ring with the shrinking arc.
    if (v.run > 0.005) {
        if (v.hold > 0.002) {
            holdRing(p, mk, v.run);
            return;
        }
        circle(p, mk.geometry.cx, mk.geometry.cy, mk.rim, mk.lw,
               pointColor(holdColour(mk), v.run * (mk.light ? 0.3 : 0.22)));
        return;
    }
    // Halo is capped at 1 here so that a larger value cannot push the arc's opacity beyond 0.85.
    if (v.state.isStarting() && v.hold > 0.002)
        holdRing(p, mk, std::min(v.halo, 1.0));
}

void drawChangeRing(QPainter& p, const Marks& mk)
{
    const PointFrameValues& v = mk.values;
    if (!(v.change > 0.005))
        return;
    // With size 360 and R 108 the rim is 135 and the ring lies at 143, well under the limit of
    // 176.4. A mini point of size 30 with R 11.4 would reach 16.25 and is held at 14.7.
    const double k = mk.k;
    // Capped so that the ring never leaves the view.
    const double radius = std::min(mk.rim + std::max(8 * k, mk.mini ? 2.0 : 3.0),
                                   0.49 * mk.geometry.size);
    const double width = std::max(k, 0.8) * (mk.mini ? mk.m : 1.0);
    const PointRGB colour = mk.light ? pointMix(mk.colors.ink, black, 0.1)
                                     : pointMix(mk.colors.a2, PointInk::white, 0.45);
    circle(p, mk.geometry.cx, mk.geometry.cy, radius, width,
           pointColor(colour, v.change * (mk.light ? 0.7 : 0.6)));
}

void drawMovingRings(QPainter& p, const Marks& mk)
{
    const PointFrameValues& v = mk.values;
    const double cx = mk.geometry.cx;
    const double cy = mk.geometry.cy;
    const double k = mk.k;
    const double R = mk.geometry.R;
    const double size = mk.geometry.size;
    const PointRGB bloomColour = mk.light ? mk.colors.ink : PointInk::white;

    // A negative bloom, the default, means none is under way. From 0 to 0.16 the segments join;
    // after that a first wave runs out until 1.21, and a second one starts behind it at 0.34.
    if (v.bloom >= 0) {
        if (v.bloom < 0.16) {
            // The step ring closes into one ring.
            const double g = 1 - v.bloom / 0.16;
            const int n = v.state.steps();
            for (int j = 0; j < n; ++j) {
                arc(p, cx, cy, mk.rim, j * 2 * pi / n - pi / 2 + (mk.gap / 2) * g,
                    (j + 1) * 2 * pi / n - pi / 2 - (mk.gap / 2) * g + 0.004,
                    k * (2.4 + 1.6 * (1 - g)), pointColor(bloomColour, 0.95), Qt::RoundCap);
            }
            const double peak = 0.4 * (1 - g);
            if (peak > 0.002)
                ringBand(p, cx, cy, mk.rim - 8 * k, mk.rim + 8 * k, mk.colors.a2, peak);
        } else {
            // q1 covers the 1.05 after the join. Halfway, at 0.685, the glow's peak is 0.1 and the
            // line's opacity about 0.05, so the line fades faster than its glow.
            const double q1 = std::clamp((v.bloom - 0.16) / 1.05, 0.0, 1.0);
            const double w1 = mk.rim + (0.485 * size - 4 * k - mk.rim) * pointEaseOut(q1);
            const double peak = 0.4 * (1 - q1) * (1 - q1);
            if (peak > 0.002) {
                const double half = k * (6 + 9 * q1);
                ringBand(p, cx, cy, w1 - half, w1 + half, mk.colors.a2, peak);
            }
            circle(p, cx, cy, w1, k * (2.2 - 1.6 * q1),
                   pointColor(bloomColour, 0.85 * std::pow(1 - q1, 4)));
        }
        const double q = std::clamp((v.bloom - 0.34) / 1.45, 0.0, 1.0);
        if (q > 0 && q < 1) {
            // The sine brings the second wave in and out: it tops at q = 0.3125 with a peak near
            // 0.15 and is back to zero at q = 0.625. From there the threshold skips the band,
            // although q runs on to 1.
            const double peak = 0.22 * (1 - q) * std::sin(pi * std::min(1.6 * q, 1.0));
            if (peak > 0.002) {
                const double w2 = 1.02 * R + (0.485 * size - 10 * k - 1.02 * R) * pointEaseOut(q);
                const double half = k * (26 - 8 * q);
                ringBand(p, cx, cy, w2 - half, w2 + half, mk.colors.a1, peak);
            }
        }
    }

    // The press ring lasts 0.45 and fades evenly, to an opacity of 0.25 at half time. The default
    // age of -1 fails the first test and draws nothing.
    if (v.pressAge >= 0 && v.pressAge < 0.45) {
        const double e = pointEaseOut(v.pressAge / 0.45);
        const PointRGB colour = mk.light ? mk.colors.ink : pointMix(mk.colors.a2, PointInk::white, 0.5);
        circle(p, cx, cy, R * (1.06 + 0.12 * e), 1.5 * k,
               pointColor(colour, 0.5 * (1 - v.pressAge / 0.45)));
    }

    if (v.stoppedAge >= 0 && v.stoppedAge < 0.55) {
        // The ring moves inwards from the rim towards 1.01 R as e rises; radius, width and opacity
        // all follow the same eased value.
        const double e = pointEaseOut(v.stoppedAge / 0.55);
        circle(p, cx, cy, mk.rim - (mk.rim - 1.01 * R) * e, k * (2 - e),
               pointColor(holdColour(mk), 0.6 * (1 - e)));
    }
}

} // namespace PointFrontMarks
