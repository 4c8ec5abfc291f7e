/*
 * Checks the light behind the orb, the plain body drawn as a fallback, and the store of glow
 * pictures. Most tests paint onto a RecordingDevice and read sizes, transforms and gradient stops
 * from the recorded operations. The last one paints whole frames into a real image and watches the
 * byte count of the kept pictures, so it depends on elapsed time and on state shared between
 * draws.
 */
#include "PointGlow.h"

#include "PointFrameDrawing.h"

#include "RecordingPainter.h"

#include <QGradient>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const PointGeometry big{360, 180, 180, 108};
const PointFrameColors colours(PointPalette(PointRGB{0.24, 0.48, 1.0}), 0);

std::vector<RecordedOp> glow(const PointFrameValues& v, bool light)
{
    RecordingDevice device(360);
    QPainter painter(&device);
    drawPointGlow(painter, big, v, colours, light);
    painter.end();
    return device.ops();
}

const QGradient* gradientOf(const RecordedOp& op)
{
    // The pointer belongs to the operation's brush, so the recorded operations must outlive it. It
    // is null when the brush holds no gradient.
    return op.brush.gradient();
}

} // namespace

TEST(PointGlow, ContactShadowOnlyOnALightAppearance)
{
    PointFrameValues v{.state = PointState::stopped()};
    const auto dark = glow(v, false);
    const auto light = glow(v, true);
    // Stopped: the faint glow alone, and on a light appearance the flat shadow under it.
    ASSERT_EQ(dark.size(), 1u);
    ASSERT_EQ(light.size(), 2u);
    // The shadow has to come first so that the glow is painted over it.
    const RecordedOp& shadow = light.front();
    EXPECT_DOUBLE_EQ(shadow.transform.m22(), 0.2);
    // The shadow's centre is at 180 + 105.84 = 285.84, just above the lowest point of the orb at
    // 288; the vertical scale of 0.2 flattens it.
    EXPECT_DOUBLE_EQ(shadow.transform.dy(), 180 + 0.98 * 108);
    EXPECT_NEAR(shadow.rect.width() / 2, 0.95 * 108, 1e-9);
}

TEST(PointGlow, AnEmptyShellWithoutLifeHasNoGlow)
{
    PointFrameValues v{.state = PointState::empty()};
    // With no shell, even the light appearance must leave out the contact shadow, as there is
    // nothing to cast it.
    v.shell = 0;
    EXPECT_TRUE(glow(v, false).empty());
    EXPECT_TRUE(glow(v, true).empty());
}

TEST(PointGlow, TheGlowFadesToNothingAtTheEdgeOfTheView)
{
    PointFrameValues v{.state = PointState::running()};
    v.alive = 1;
    const auto ops = glow(v, false);
    ASSERT_EQ(ops.size(), 1u);
    const QGradient* g = gradientOf(ops.front());
    ASSERT_NE(g, nullptr);
    const QGradientStops stops = g->stops();
    ASSERT_EQ(stops.size(), 12);
    EXPECT_NEAR(stops.front().second.alphaF(), 0.36, 0.004);
    // 0.6 is 108 / 180, the orb's radius over half the view, so the second stop lies at 0.588,
    // just inside the orb's edge. The fall to zero is spread over the stops after it.
    EXPECT_NEAR(stops[1].first, 0.98 * 0.6, 1e-9);
    EXPECT_DOUBLE_EQ(stops.back().first, 1);
    EXPECT_EQ(stops.back().second.alpha(), 0);
    EXPECT_NEAR(ops.front().rect.width() / 2, 0.99 * 180, 1e-9);
}

TEST(PointGlow, BloomRisesOverAFifthOfASecondThenDecays)
{
    struct Case {
        double bloom;
        double b; // expected strength
    };
    // The strength rises linearly to 1 at 0.22 s (0.11 / 0.22 = 0.5) and then falls as exp(−2t).
    // It is back at one half after ln 2 / 2 ≈ 0.347 s. −1 means no bloom and adds no second
    // operation.
    for (const Case& c : {Case{-1, 0}, Case{0.11, 0.5}, Case{0.22, 1}, Case{0.22 + std::log(2) / 2, 0.5}}) {
        PointFrameValues v{.state = PointState::running()};
        v.alive = 1;
        v.bloom = c.bloom;
        const auto ops = glow(v, false);
        if (c.b == 0) {
            EXPECT_EQ(ops.size(), 1u);
            continue;
        }
        ASSERT_EQ(ops.size(), 2u) << c.bloom;
        const QGradientStops stops = gradientOf(ops.back())->stops();
        EXPECT_NEAR(stops.front().second.alphaF(), 0.55 * c.b, 0.004) << c.bloom;
    }
}

TEST(PointGlow, HoldingDimsTheGlow)
{
    PointFrameValues v{.state = PointState::running()};
    v.alive = 1;
    v.hold = 1;
    const auto ops = glow(v, true);
    const QGradientStops stops = gradientOf(ops.back())->stops();
    // A light appearance and a full hold together bring the 0.36 of the dark glow down to about
    // 0.082. The glow is the last operation here because the contact shadow precedes it.
    EXPECT_NEAR(stops.front().second.alphaF(), 0.36 * 0.35 * 0.65, 0.004);
}

TEST(PointFallbackBody, ADarkDiscWithLightRisingFromBelow)
{
    struct Case {
        double alive;
        double energy;
        double inner;
    };
    // From a base of 0.25, full life adds 0.70 and full energy adds 0.42.
    for (const Case& c : {Case{0, 1, 0.67}, Case{1, 0, 0.95}, Case{0, 0, 0.25}}) {
        PointFrameValues v{.state = PointState::running()};
        v.alive = c.alive;
        v.energy = c.energy;
        RecordingDevice device(360);
        QPainter painter(&device);
        drawPointFallbackBody(painter, big, v, colours, false);
        painter.end();
        const auto& ops = device.ops();
        ASSERT_EQ(ops.size(), 2u);
        EXPECT_EQ(ops[0].brush.color().alpha(), 255);
        EXPECT_NEAR(ops[0].rect.width(), 216, 1e-9);
        const QGradientStops stops = gradientOf(ops[1])->stops();
        EXPECT_NEAR(stops.front().second.alphaF(), c.inner, 0.004);
        EXPECT_NEAR(stops.back().second.alphaF(), 0.05, 0.004);
        EXPECT_NEAR(ops[1].rect.center().y(), 180 + 0.3 * 108, 1e-9);
        EXPECT_NEAR(ops[1].rect.width() / 2, 1.1 * 108, 1e-9);
    }
}

// A glow that repeats is kept as a picture, but only while it is drawn: after a state is left
// (or a point goes) its picture is let go, and however many looks pass, at most eight are kept.
TEST(PointGlow, KeptGlowPicturesAreLetGoOnceTheirLookIsNoLongerDrawn)
{
    QImage target(360, 360, QImage::Format_ARGB32_Premultiplied);
    const auto drawTwice = [&](const PointFrameValues& v, const PointFrameColors& c) {
        // A look is drawn twice because a picture is kept for a glow that repeats. The painter's
        // scope ends in each round, as an image can have just one active painter.
        for (int i = 0; i < 2; ++i) {
            QPainter painter(&target);
            drawPointFrame(painter, pointOrbGeometry(360, v), v, c, false, false, true, 1, QImage(), QRectF());
        }
    };
    // Four bytes per pixel: 360 × 360 × 4 = 518,400. The count takes no point or painter, so
    // pictures kept by other drawing in this process would add to the exact totals below.
    const qsizetype onePicture = 360 * 360 * 4;
    const PointFrameValues stopped{.state = PointState::stopped()};
    const PointFrameValues failed{.state = PointState::failed(3, 4), .shell = 0.6};
    drawTwice(stopped, colours);
    EXPECT_EQ(pointGlowLayerBytes(), onePicture);
    drawTwice(failed, colours);
    EXPECT_EQ(pointGlowLayerBytes(), 2 * onePicture);

    for (int hue = 0; hue < 20; ++hue)
        drawTwice(stopped, PointFrameColors(PointPalette(PointRGB{hue / 20.0, 0.5, 1.0}), 0));
    EXPECT_LE(pointGlowLayerBytes(), 8 * onePicture);

    // The wait lets the earlier looks go unused long enough to be dropped; the draw after it
    // leaves one picture.
    QThread::msleep(3500);
    drawTwice(stopped, colours);
    EXPECT_EQ(pointGlowLayerBytes(), onePicture);
}
