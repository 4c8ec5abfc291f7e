// Runs only under a private X server (run-under-xvfb.sh), where Mesa gives a real GL context.
#include "PointBodyFrame.h"
#include "PointBodyRenderer.h"
#include "PointMotion.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

PointBodyFrame frameFor(const PointState& state, double R, bool light = false)
{
    PointMotion motion;
    motion.setPalette(QColor(0x2A, 0x40, 0xD6));
    motion.sync(state, false, 0, 0, light, 0);
    const PointFrameValues v = motion.settled(0);
    const PointGeometry g{R * 10 / 3, R * 5 / 3, R * 5 / 3, R};
    return pointBodyFrame(v, PointFrameColors(motion.palette(), v.cool), g, light, 2).frame;
}

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

TEST(PointBodyRendererGL, RendersAPremultipliedSrgbDiscWithClearOutside)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available()) << "no GL context or the shader did not build";
    const PointBodyFrame frame = frameFor(PointState::running(), 60);
    const QImage image = renderer.image(frame);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), frame.side);
    EXPECT_EQ(image.height(), frame.side);
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(image.colorSpace(), QColorSpace(QColorSpace::SRgb));

    // Corners lie beyond the disc (radius 120 px in a 264 px square): fully transparent.
    for (auto [x, y] : {std::pair{0, 0}, {frame.side - 1, 0}, {0, frame.side - 1}, {5, 130}})
        EXPECT_EQ(image.pixel(x, y), 0u) << x << "," << y;
    // Just over 1.5 px outside the rim, on the horizontal through the centre.
    const int c = frame.side / 2;
    const int rimOut = c + int(frame.radius) + 2;
    EXPECT_EQ(image.pixel(rimOut, c), 0u);
    // Inside, the full glass is opaque.
    EXPECT_EQ(alphaAt(image, c, c), 255);
    EXPECT_EQ(alphaAt(image, c + int(frame.radius) - 4, c), 255);
}

TEST(PointBodyRendererGL, TheImageIsNotUpsideDown)
{
    // The specular highlight sits at the upper left; the lower half holds the pool and the
    // crescent. On an empty shell on a dark appearance the highlight is the brightest thing.
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    PointBodyFrame frame = frameFor(PointState::empty(), 60);
    frame.shell = 0;
    const QImage image = renderer.image(frame);
    ASSERT_FALSE(image.isNull());
    const double c = frame.side / 2.0;
    const double R = frame.radius;
    // Highlight centre in disc units (−0.36, 0.47), y up.
    const int hx = int(c - 0.36 * R);
    const int hy = int(c - 0.47 * R);
    const int mirroredY = int(c + 0.47 * R);
    EXPECT_GT(alphaAt(image, hx, hy), alphaAt(image, hx, mirroredY) + 40);
}

TEST(PointBodyRendererGL, AnEmptyShellIsAFaintRingWithAFloorOfAlpha)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    for (bool light : {false, true}) {
        PointBodyFrame frame = frameFor(PointState::empty(), 60, light);
        frame.shell = 0;
        const QImage image = renderer.image(frame);
        ASSERT_FALSE(image.isNull());
        const int c = frame.side / 2;
        // The centre carries only the floor of 0.03 (and no highlight there).
        const int centreAlpha = alphaAt(image, c, c + 10);
        EXPECT_GE(centreAlpha, 7) << light;
        EXPECT_LE(centreAlpha, 12) << light;
        // The hairline 1.2 px inside the edge is much stronger.
        const int ringX = c + int(frame.radius - 1.2);
        EXPECT_GT(alphaAt(image, ringX, c), 80) << light;
        // Light appearance: dark ink; dark appearance: white ink.
        const QRgb ring = image.pixel(ringX, c);
        if (light)
            EXPECT_LT(qRed(ring), qAlpha(ring) / 4);
        else
            EXPECT_GE(qRed(ring), qAlpha(ring) - 2);
    }
}

TEST(PointBodyRendererGL, CachesOneTargetPerSideAndStartsAgainPastNine)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    PointBodyFrame frame = frameFor(PointState::stopped(), 10);
    // Start from a known cache: fill it with nine fresh sides.
    std::vector<int> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(200 + 2 * i);
    for (int side : nine) {
        frame.side = side;
        frame.centre = {side / 2.0f, side / 2.0f};
        ASSERT_FALSE(renderer.image(frame).isNull());
    }
    // The cache may have been emptied on the way; by now it ends with these sides.
    std::vector<int> sides = renderer.targetSides();
    ASSERT_GE(sides.size(), 1u);
    EXPECT_LE(sides.size(), 9u);

    // Force a full cache of exactly nine, then ask again for one that is present: no reset.
    while (renderer.targetSides().size() < 9) {
        frame.side += 2;
        frame.centre = {frame.side / 2.0f, frame.side / 2.0f};
        ASSERT_FALSE(renderer.image(frame).isNull());
    }
    sides = renderer.targetSides();
    ASSERT_EQ(sides.size(), 9u);
    frame.side = sides.front();
    frame.centre = {frame.side / 2.0f, frame.side / 2.0f};
    ASSERT_FALSE(renderer.image(frame).isNull());
    EXPECT_EQ(renderer.targetSides(), sides);

    // A tenth side empties the map and leaves only itself.
    frame.side = 400;
    frame.centre = {200, 200};
    ASSERT_FALSE(renderer.image(frame).isNull());
    EXPECT_EQ(renderer.targetSides(), std::vector<int>{400});
}

TEST(PointBodyRendererGL, ASideOfZeroGivesNoImage)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    PointBodyFrame frame = frameFor(PointState::stopped(), 10);
    frame.side = 0;
    EXPECT_TRUE(renderer.image(frame).isNull());
}

TEST(PointBodyRendererGL, WarmCompilesOffTheMainThreadAndCompletesOnceOnIt)
{
    int calls = 0;
    QThread* calledOn = nullptr;
    PointBodyRenderer::warm([&] {
        ++calls;
        calledOn = QThread::currentThread();
    });
    EXPECT_EQ(calls, 0) << "warm returns at once";
    QElapsedTimer watchdog;
    watchdog.start();
    while (calls == 0 && watchdog.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Give a second call the chance to show up.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, QCoreApplication::instance()->thread());
}
