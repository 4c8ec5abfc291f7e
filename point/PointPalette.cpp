/*
 * Turns an accent into a point's colours and holds the small colour, easing and angle helpers the
 * drawing code shares. An accent goes through hsl, has its saturation and lightness limited, and
 * comes back through rgb as four related colours. PointFrameColors then blends those toward greys
 * for one frame. Components are doubles from 0 to 1, and pointColor makes the final QColor.
 */
#include "PointPalette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double minSaturation = 0.55;

PointRGB readAccent(const QColor& accent)
{
    if (!accent.isValid())
        return PointPalette::fallbackAccent;
    const QColor rgb = accent.toRgb();
    if (!rgb.isValid())
        return PointPalette::fallbackAccent;
    return {rgb.redF(), rgb.greenF(), rgb.blueF()};
}

} // namespace

PointPalette::PointPalette(const PointRGB& accent)
{
    const PointHSL c = hsl(accent);
    const double h = c.h;
    const double l = c.l;
    // A grey accent arrives with hue 0 and saturation 0, so this floor turns it into a muted red.
    const double s = c.s > minSaturation ? c.s : minSaturation;
    // A dark accent of lightness 0.2 gives 0.5, 0.7 and 0.3 for a1, a2 and a3; one of 0.62 gives
    // 0.62, 0.8 and 0.48.
    a1 = rgb(h, s, l <= 0.5 ? 0.5 : std::min(l, 0.62));
    a2 = rgb(h - 0.04, 0.9 * s, l <= 0.5 ? 0.7 : std::min(l + 0.2, 0.8));
    a3 = rgb(h + 0.07, std::min(1.05 * s, 1.0), std::max(l - 0.14, 0.3));
    ink = rgb(h, s, 0.42);
}

PointPalette::PointPalette(const QColor& accent) : PointPalette(readAccent(accent)) {}

PointHSL PointPalette::hsl(const PointRGB& c)
{
    const double mx = std::max({c.r, c.g, c.b});
    const double mn = std::min({c.r, c.g, c.b});
    const double l = (mx + mn) / 2;
    // Equal components have no hue, and going on would divide by zero.
    if (mx == mn)
        return {0, 0, l};
    const double d = mx - mn;
    const double s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    // Adding 6 keeps the hue positive when blue exceeds green: (1, 0, 0.5) gives 5.5, which is
    // 0.917 after the division by 6.
    if (mx == c.r)
        h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    return {h / 6, s, l};
}

PointRGB PointPalette::rgb(double h, double s, double l)
{
    // The second fmod brings negative hues back into range, which a2 needs: -0.04 becomes 0.96.
    const double wrapped = std::fmod(std::fmod(h, 1.0) + 1.0, 1.0);
    const double H = 12 * wrapped;
    s = std::clamp(s, 0.0, 1.0);
    l = std::clamp(l, 0.0, 1.0);
    const double a = s * std::min(l, 1 - l);
    auto channel = [&](double n) {
        const double k = std::fmod(n + H, 12.0);
        // For hue 0, saturation 1 and lightness 0.5, a is 0.5: n = 0 yields 1, while 8 and 4 yield
        // 0, which is pure red.
        return l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return {channel(0), channel(8), channel(4)};
}

PointFrameColors::PointFrameColors(const PointPalette& palette, double cool)
    : a1(pointMix(palette.a1, {0.5, 0.52, 0.56}, cool)),
      a2(pointMix(palette.a2, {0.72, 0.74, 0.78}, cool)),
      a3(pointMix(palette.a3, {0.3, 0.31, 0.34}, cool)),
      ink(pointMix(palette.ink, {0.35, 0.36, 0.4}, cool))
{
}

QColor pointColor(const PointRGB& c, double opacity)
{
    return QColor::fromRgbF(float(pointClamp(c.r)), float(pointClamp(c.g)), float(pointClamp(c.b)),
                            float(pointClamp(opacity)));
}

PointRGB pointMix(const PointRGB& a, const PointRGB& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double pointClamp(double x)
{
    // Negated on purpose: a NaN fails every comparison, so x <= 0 would let it through.
    if (!(x > 0))
        return 0;
    return x > 1 ? 1 : x;
}

double pointEaseOut(double x)
{
    const double c = pointClamp(x);
    return 1 - std::pow(1 - c, 3);
}

double pointEaseInOut(double x)
{
    if (!(x > 0))
        return 0;
    x = std::min(x, 1.0);
    // The halves meet at 0.5, where both give 0.5; an x of 0.25 gives 0.0625.
    return x < 0.5 ? 4 * x * x * x : 1 - std::pow(2 - 2 * x, 3) / 2;
}

double pointCueAngle(const PointState& state)
{
    using std::numbers::pi;
    const bool failed = state.kind() == PointState::Kind::failed;
    // Without segments the angle refers to the lone cue arc: its end at -10° for a failure,
    // otherwise its middle at -45°.
    if (state.indeterminate())
        return failed ? -0.17453292519943295 : -0.7853981633974483;
    const double w = 2 * pi / state.steps();
    // Step 0 of 4 spans 90° from the top, so its middle is at -45°; a failure sits a little
    // further on, at -36°.
    return state.step() * w - pi / 2 + w * (failed ? 0.6 : 0.5);
}
