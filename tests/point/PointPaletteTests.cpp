/*
 * Checks the colour arithmetic behind the point: how one accent yields three tones and an ink, how
 * that palette is mixed toward greys for a frame, and how small helpers ease, clamp, mix and place
 * the cue. Figures that are rounded or computed are compared within a tolerance, while exact
 * equality is kept for results that have to match to the bit, such as an unmixed palette. The
 * tests share no state, so they can run alone or in another order.
 */
#include "PointPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using std::numbers::pi;

// The checks are non-fatal, so one call reports all the channels that differ. A failure points at
// these lines and not at the caller, which is why the table loop sets a trace first.
void expectNear(const PointRGB& actual, const PointRGB& expected, double tolerance)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

struct AccentCase {
    const char* name;
    PointRGB accent;
    PointRGB a1;
    PointRGB a2;
    PointRGB a3;
    PointRGB ink;
};

TEST(PointPalette, ExampleAccents)
{
    const AccentCase cases[] = {
        {"fallback blue", {0.24, 0.48, 1.0}, {0.24, 0.48, 1.0}, {0.62, 0.82, 0.98}, {0.1, 0.0, 0.96},
         {0.0, 0.265, 0.84}},
        {"2A40D6", {0x2A / 255.0, 0x40 / 255.0, 0xD6 / 255.0}, {0.165, 0.251, 0.839},
         {0.520, 0.654, 0.884}, {0.255, 0.105, 0.619}, {0.136, 0.208, 0.704}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PointPalette p(c.accent);
        // The expected figures are rounded to two or three decimals, so 0.006 sits just above the
        // 0.005 that rounding to two decimals can cost.
        expectNear(p.a1, c.a1, 0.006);
        expectNear(p.a2, c.a2, 0.006);
        expectNear(p.a3, c.a3, 0.006);
        expectNear(p.ink, c.ink, 0.006);
    }
}

TEST(PointPalette, GreyAccentTurnsRedAtMinimumSaturation)
{
    // Grey has saturation 0 and hue 0, and hue 0 is red. At lightness 0.5 the floor of 0.55
    // spreads the channels evenly around the middle: 0.5 + 0.275 = 0.775 and 0.5 - 0.275 = 0.225.
    const PointPalette p(PointRGB{0.5, 0.5, 0.5});
    expectNear(p.a1, {0.775, 0.225, 0.225}, 0.001);
    // The ink keeps hue and saturation but has lightness (0.651 + 0.189) / 2 = 0.42; its spread of
    // 0.462 over 0.84 is again 0.55.
    expectNear(p.ink, {0.651, 0.189, 0.189}, 0.001);
    EXPECT_NEAR(PointPalette::hsl(p.a1).s, 0.55, 1e-9);
}

TEST(PointPalette, ColourAccentIsReadAsSrgb)
{
    const PointPalette fromHex(QColor(QStringLiteral("#2A40D6")));
    const PointPalette fromTriple(PointRGB{0x2A / 255.0, 0x40 / 255.0, 0xD6 / 255.0});
    expectNear(fromHex.a1, fromTriple.a1, 1e-4);
    expectNear(fromHex.ink, fromTriple.ink, 1e-4);

    // An HSV colour is converted, not read as if its components were RGB.
    const PointPalette fromHsv(QColor::fromHsvF(0.0f, 1.0f, 1.0f));
    // Hue 0 at full saturation and value is pure red. Taken as RGB, the same components (0, 1, 1)
    // would be cyan and give another palette.
    EXPECT_EQ(fromHsv, PointPalette(PointRGB{1, 0, 0}));
}

TEST(PointPalette, UnreadableColourFallsBackToBlue)
{
    // A default-constructed QColor is invalid and its channels read as zero, so without the
    // fallback it would be treated as black.
    EXPECT_EQ(PointPalette(QColor()), PointPalette(PointRGB{0.24, 0.48, 1.0}));
}

TEST(PointPalette, HslAndBack)
{
    // Maximum 1 and minimum 0.24 give lightness 1.24 / 2 = 0.62 and a spread of 0.76. Blue is
    // largest, so the hue is (4 + (0.24 - 0.48) / 0.76) / 6 = 0.614, a fraction of a full turn and
    // not degrees.
    const PointHSL blue = PointPalette::hsl({0.24, 0.48, 1.0});
    EXPECT_NEAR(blue.h, 0.614, 0.001);
    EXPECT_NEAR(blue.s, 1.0, 1e-9);
    EXPECT_NEAR(blue.l, 0.62, 1e-9);

    // Ties at the maximum take the red branch; a grey has no hue.
    EXPECT_EQ(PointPalette::hsl({1, 1, 0}).h, 1.0 / 6);
    EXPECT_EQ(PointPalette::hsl({0.3, 0.3, 0.3}), (PointHSL{0, 0, 0.3}));

    for (const PointRGB c : {PointRGB{0.24, 0.48, 1.0}, PointRGB{0.9, 0.1, 0.4}, PointRGB{0.2, 0.7, 0.3}}) {
        const PointHSL x = PointPalette::hsl(c);
        expectNear(PointPalette::rgb(x.h, x.s, x.l), c, 1e-9);
        // Hues wrap around, also from below zero.
        expectNear(PointPalette::rgb(x.h + 1, x.s, x.l), c, 1e-9);
        expectNear(PointPalette::rgb(x.h - 2, x.s, x.l), c, 1e-9);
    }
    // Saturation and lightness are clamped.
    expectNear(PointPalette::rgb(0, 3, 2), {1, 1, 1}, 1e-12);
}

TEST(PointFrameColors, CoolMixesTowardTheGreys)
{
    const PointPalette p(PointRGB{0.24, 0.48, 1.0});
    // Weight 0 has to return the palette unchanged, hence the exact comparisons; at weight 1
    // nothing of the accent is left.
    const PointFrameColors warm(p, 0);
    EXPECT_EQ(warm.a1, p.a1);
    EXPECT_EQ(warm.a2, p.a2);
    EXPECT_EQ(warm.a3, p.a3);
    EXPECT_EQ(warm.ink, p.ink);

    const PointFrameColors cold(p, 1);
    expectNear(cold.a1, {0.5, 0.52, 0.56}, 1e-12);
    expectNear(cold.a2, {0.72, 0.74, 0.78}, 1e-12);
    expectNear(cold.a3, {0.3, 0.31, 0.34}, 1e-12);
    expectNear(cold.ink, {0.35, 0.36, 0.4}, 1e-12);

    const PointFrameColors half(p, 0.5);
    expectNear(half.a1, pointMix(p.a1, {0.5, 0.52, 0.56}, 0.5), 1e-12);
}

TEST(PointPalette, NumericHelpers)
{
    struct Case {
        double x, easeOut, easeInOut, clamp;
    };
    // Both curves are cubic. Ease-out is 1 - (1 - x)^3, so 0.25 gives 1 - 0.421875. Ease-in-out is
    // 4x^3 up to the middle and mirrored after it, so 0.25 gives 0.0625 and 0.75 gives 0.9375. The
    // rows at -0.5 and 1.5 pin the clamping of the input.
    const Case cases[] = {
        {-0.5, 0, 0, 0}, {0, 0, 0, 0}, {0.25, 1 - 0.421875, 0.0625, 0.25}, {0.5, 0.875, 0.5, 0.5},
        {0.75, 1 - 0.015625, 0.9375, 0.75}, {1, 1, 1, 1}, {1.5, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(pointEaseOut(c.x), c.easeOut, 1e-12);
        EXPECT_NEAR(pointEaseInOut(c.x), c.easeInOut, 1e-12);
        EXPECT_EQ(pointClamp(c.x), c.clamp);
    }
    // NaN compares false with everything, so a clamp built on comparisons can let it through; here
    // it has to come out as 0.
    EXPECT_EQ(pointClamp(std::nan("")), 0);

    // Mixing is not clamped.
    expectNear(pointMix({0, 0.5, 1}, {1, 0.5, 0}, 2), {2, 0.5, -1}, 1e-12);
}

TEST(PointPalette, CueAngles)
{
    struct Case {
        const char* name;
        PointState state;
        double angle;
    };
    // The angle is step * (2 pi / steps) - pi / 2 plus a share of the segment: half of it for
    // starting, 0.6 of it for failed. failed(3, 0) is placed as step 3 of 4. The pair (0, 1) uses
    // the lone cue from -80 to -10 degrees instead: failed sits at its end, the other two in its
    // middle, which is -45 degrees or -pi / 4.
    const Case cases[] = {
        {"starting(0, 4)", PointState::starting(0, 4), -pi / 4},
        {"failed(0, 1)", PointState::failed(0, 1), -10 * pi / 180},
        {"needsYou(0, 1)", PointState::needsYou(0, 1), -pi / 4},
        {"starting(0, 1)", PointState::starting(0, 1), -pi / 4},
        {"failed(1, 4)", PointState::failed(1, 4), pi / 2 - pi / 2 + pi / 2 * 0.6},
        {"stopped", PointState::stopped(), -pi / 4},
        {"starting(2, 6)", PointState::starting(2, 6), 2 * pi / 3 - pi / 2 + pi / 6},
        {"failed(3, 0)", PointState::failed(3, 0), 3 * pi / 2 - pi / 2 + pi / 2 * 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(pointCueAngle(c.state), c.angle, 1e-12);
    }
    EXPECT_NEAR(pointCueAngle(PointState::failed(1, 4)), 0.942, 0.001);
}

TEST(PointPalette, ColourIsClampedSrgb)
{
    const QColor c = pointColor({1.2, -0.1, 0.5}, 2);
    EXPECT_EQ(c.spec(), QColor::Rgb);
    EXPECT_FLOAT_EQ(c.redF(), 1.0f);
    EXPECT_FLOAT_EQ(c.greenF(), 0.0f);
    // QColor stores its channels as integers, so 0.5 comes back slightly off and needs a
    // tolerance, while 0 and 1 survive.
    EXPECT_NEAR(c.blueF(), 0.5, 1e-4);
    EXPECT_FLOAT_EQ(c.alphaF(), 1.0f);
}

TEST(PointPalette, LoneCueAndInks)
{
    EXPECT_NEAR(pointLoneCue.from, -80 * pi / 180, 1e-15);
    EXPECT_NEAR(pointLoneCue.to, -10 * pi / 180, 1e-15);
    EXPECT_EQ(PointInk::amberDark, (PointRGB{1.0, 0.69, 0.2}));
    EXPECT_EQ(PointInk::redLight, (PointRGB{0.84, 0.15, 0.12}));
}

} // namespace
