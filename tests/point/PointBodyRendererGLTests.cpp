// Runs only under a private X server (run-under-xvfb.sh), where Mesa gives a real GL context.
#include "PointBodyFrame.h"
#include "PointBodyRenderer.h"
#include "PointMotion.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>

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

namespace {

PointBodyFrame runningFrame()
{
    PointBodyFrame f = frameFor(PointState::running(), 50);
    f.alive = 1;
    f.energy = 1;
    return f;
}

} // namespace

TEST(PointBodyShaderGL, TheDrainShowsFromAHoldOfOneThousandth)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    PointBodyFrame f = runningFrame();
    f.hold = 0;
    const QImage none = renderer.image(f);
    f.hold = 0.0009f;
    EXPECT_EQ(renderer.image(f), none);
    // Half held: the level stands at the middle, dark glass above, living light below.
    f.hold = 0.5f;
    const QImage half = renderer.image(f);
    const int c = f.side / 2;
    const int up = c - int(0.5 * f.radius);
    const int down = c + int(0.5 * f.radius);
    EXPECT_LT(qGray(half.pixel(c, up)), qGray(none.pixel(c, up)) - 30);
    EXPECT_LT(std::abs(qGray(half.pixel(c, down)) - qGray(none.pixel(c, down))), 8);
}

TEST(PointBodyShaderGL, NoBloomWhileItIsNegative)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    PointBodyFrame f = runningFrame();
    f.alive = 0.3f;
    f.energy = 0;
    f.bloom = -1;
    const QImage none = renderer.image(f);
    f.bloom = -0.01f;
    EXPECT_EQ(renderer.image(f), none);
    // At 0.12 s the central flash is at its height.
    f.bloom = 0.12f;
    const QImage flash = renderer.image(f);
    const int c = f.side / 2;
    EXPECT_GT(qGray(flash.pixel(c, c)), qGray(none.pixel(c, c)) + 40);
}

TEST(PointBodyShaderGL, FullCoolingGivesAFaintlyBlueGrey)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    PointBodyFrame f = runningFrame();
    f.cool = 1;
    const QImage image = renderer.image(f);
    const int c = f.side / 2;
    for (auto [x, y] : {std::pair{c, c}, {c + 20, c + 30}, {c - 30, c + 10}}) {
        const QRgb p = image.pixel(x, y);
        // 15 % of the colour survives the mix toward the tinted grey: red and blue stay close.
        EXPECT_LE(std::abs(qRed(p) - qGreen(p)), 40) << x << "," << y;
        EXPECT_GE(qBlue(p) + 2, qGreen(p)) << x << "," << y;
    }
}

TEST(PointBodyShaderGL, TheCueGlowsOnTheRimInItsDirectionAndWrapsAcrossPi)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    PointBodyFrame f = frameFor(PointState::stopped(), 50);
    const QImage plain = renderer.image(f);
    f.cue = {1, 0.31f, 0.27f, 0.5f};
    // Straight up, counter-clockwise with y up.
    f.cueAngle = float(M_PI / 2);
    const QImage up = renderer.image(f);
    const double c = f.side / 2.0;
    const double r = 0.95 * f.radius;
    auto added = [&](double angle) {
        const int x = int(c + r * std::cos(angle));
        const int y = int(c - r * std::sin(angle));
        return qRed(up.pixel(x, y)) - qRed(plain.pixel(x, y));
    };
    EXPECT_GT(added(M_PI / 2), 20);
    EXPECT_GT(added(M_PI / 2), added(M_PI / 2 + 0.9) + 10);
    EXPECT_GT(added(M_PI / 2), added(M_PI / 2 - 0.9) + 10);
    EXPECT_LE(std::abs(added(-M_PI / 2)), 1) << "nothing on the opposite side";

    // π and −π are the same direction.
    f.cueAngle = float(M_PI);
    const QImage left = renderer.image(f);
    f.cueAngle = float(-M_PI);
    const QImage alsoLeft = renderer.image(f);
    int worst = 0;
    for (int y = 0; y < left.height(); y += 3)
        for (int x = 0; x < left.width(); x += 3)
            worst = std::max(worst, std::abs(qRed(left.pixel(x, y)) - qRed(alsoLeft.pixel(x, y))));
    EXPECT_LE(worst, 1);
}

TEST(PointBodyRendererGL, AHalfSizeBodyScaledUpLooksLikeTheFullSizeOne)
{
    // A software renderer shades the big body at half the shown size and the view scales it up
    // smoothly: across the disc that must stay within a few levels of the full-size picture.
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    struct Case {
        const char* name;
        PointState state;
        bool light;
    };
    const Case cases[] = {
        {"running", PointState::running(), false},
        {"running, light", PointState::running(), true},
        {"stopped", PointState::stopped(), false},
        {"failed, light", PointState::failed(3, 4), true},
        {"starting", PointState::starting(2, 4), false},
    };
    for (const Case& c : cases) {
        PointMotion motion;
        motion.setPalette(QColor(0x14, 0xB8, 0xA6));
        motion.sync(c.state, false, 0, 0, c.light, 0);
        const PointFrameValues v = motion.settled(0);
        const PointGeometry g{360, 180, 180, 108};
        const PointFrameColors colors(motion.palette(), v.cool);
        const PointBodyFrame full
            = pointBodyFrame(v, colors, g, c.light, pointBodyFittedScale(v, g, 1)).frame;
        const PointBodyFrame half
            = pointBodyFrame(v, colors, g, c.light, pointBodyFittedScale(v, g, 0.5)).frame;
        const QImage big = renderer.image(full).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage small = renderer.image(half)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(full.side, full.side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ASSERT_FALSE(big.isNull());
        ASSERT_EQ(small.size(), big.size());

        double sum = 0;
        int count = 0;
        int worst = 0;
        const double mid = full.side / 2.0;
        for (int y = 0; y < big.height(); ++y) {
            for (int x = 0; x < big.width(); ++x) {
                const double r = std::hypot(x + 0.5 - mid, y + 0.5 - mid);
                if (r > full.radius + 3)
                    continue;
                const QRgb a = big.pixel(x, y);
                const QRgb b = small.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                sum += d;
                ++count;
                // Away from the rim, where the edge's few pixels of soft coverage differ.
                if (r < full.radius - 3)
                    worst = std::max(worst, d);
            }
        }
        // About 4.5 levels on average from the finest detail; a disc 1 % too small doubles it.
        EXPECT_LT(sum / count, 6.0) << c.name;
        EXPECT_LE(worst, 40) << c.name;
    }
}

TEST(PointBodyRendererGL, AMovingBodyShowsAChangeOfHoldOrStateAtOnce)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    PointBodyFrame frame = frameFor(PointState::running(), 40);
    const QImage first = renderer.movingImage(frame);
    ASSERT_FALSE(first.isNull());
    // Asked again for the very same frame, the picture is the one already made.
    EXPECT_EQ(renderer.movingImage(frame).cacheKey(), first.cacheKey());

    // However soon it comes, a press that drains the glass is drawn, and so is a new state.
    PointBodyFrame held = frame;
    held.hold = 0.6f;
    const QImage drained = renderer.movingImage(held);
    EXPECT_NE(drained.cacheKey(), first.cacheKey());
    EXPECT_EQ(drained, renderer.image(held));
    const PointBodyFrame stopped = frameFor(PointState::stopped(), 40);
    EXPECT_EQ(renderer.movingImage(stopped), renderer.image(stopped));
    EXPECT_NE(renderer.movingImage(stopped), first);
}
