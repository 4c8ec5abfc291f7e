/*
 * Checks the step that turns animation values, colours and geometry into a square render target,
 * its on-screen rectangle and the shader's uniforms. The helpers supply a fixed palette and a
 * centre of (50, 40) at a pixel scale of 2, so each test varies only what it is about. The tests
 * cover target size, breathing, the hold level by state, and the position of values in the uniform
 * array.
 */
#include "PointBodyFrame.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

PointFrameColors colours()
{
    return PointFrameColors(PointPalette(PointRGB{0.24, 0.48, 1.0}), 0);
}

PointBodyLayout layoutFor(double R, double breathing = 1, PointState state = PointState::running(),
                          double hold = 0)
{
    PointFrameValues v{.state = state};
    v.scale = breathing;
    v.hold = hold;
    // The radius already includes the breathing, and v.scale carries the same factor, so the two
    // must change together: R 10 at 1.07 gives 10.7 here.
    const PointGeometry g{100, 50, 40, R * breathing};
    return pointBodyFrame(v, colours(), g, false, 2);
}

} // namespace

TEST(PointBodyFrame, SideIsTheEvenCeilingOfTheDoubledPicture)
{
    struct Case {
        double R;
        int side;
        double half;
    };
    // The half width is 1.1 R and the side is four times that, rounded up to an even number: 10.1
    // gives 11.11, then 44.44, then 46. The rectangle keeps the unrounded width.
    for (const Case& c : {Case{10, 44, 11}, Case{10.1, 46, 11.11}, Case{30, 132, 33},
                          Case{108, 476, 118.8}}) {
        const PointBodyLayout out = layoutFor(c.R);
        EXPECT_EQ(out.frame.side, c.side) << c.R;
        EXPECT_NEAR(out.rect.width(), 2 * c.half, 1e-9) << c.R;
        EXPECT_NEAR(out.rect.center().x(), 50, 1e-9);
        EXPECT_NEAR(out.rect.center().y(), 40, 1e-9);
        EXPECT_FLOAT_EQ(out.frame.centre[0], c.side / 2.0f);
        EXPECT_FLOAT_EQ(out.frame.centre[1], c.side / 2.0f);
        EXPECT_FLOAT_EQ(out.frame.radius, float(2 * c.R));
    }
}

TEST(PointBodyFrame, BreathingKeepsThePictureAndItsTargetTheSameSize)
{
    const PointBodyLayout still = layoutFor(10);
    const PointBodyLayout swollen = layoutFor(10, 1.07);
    // Only the disc grows, from 20 to 21.4 pixels; a side that followed the breathing would need a
    // new target size during the animation.
    EXPECT_EQ(swollen.frame.side, still.frame.side);
    EXPECT_NEAR(swollen.rect.width(), still.rect.width(), 1e-9);
    EXPECT_GT(swollen.frame.radius, still.frame.radius);
}

TEST(PointBodyFrame, TheDrainShowsOnlyOnAPointThatCanBeHeld)
{
    struct Case {
        PointState state;
        float hold;
    };
    // Every case asks for a hold of 0.7, but only running and starting keep it; the other states
    // must force it to zero.
    for (const Case& c : {Case{PointState::running(), 0.7f}, Case{PointState::starting(1, 4), 0.7f},
                          Case{PointState::stopped(), 0}, Case{PointState::failed(0, 1), 0},
                          Case{PointState::needsYou(0, 1), 0}, Case{PointState::empty(), 0}}) {
        EXPECT_FLOAT_EQ(layoutFor(10, 1, c.state, 0.7).frame.hold, c.hold) << c.state.text();
    }
}

TEST(PointBodyFrame, UniformsAreLaidOutForTheShader)
{
    // The animation inputs all differ, so two swapped slots cannot pass unnoticed.
    PointFrameValues v{.state = PointState::failed(1, 4)};
    v.flow = 40;
    v.work = 3;
    v.energy = 0.5;
    v.alive = 0.25;
    v.shell = 0.75;
    v.cool = 0.1;
    v.bloom = 0.3;
    v.working = 0.6;
    v.flash = 0.2;
    v.cue = 0.8;
    v.cueColor = {1, 0.31, 0.27};
    const PointFrameColors c = colours();
    const PointBodyFrame f = pointBodyFrame(v, c, PointGeometry{100, 50, 50, 30}, true, 2).frame;
    const std::array<float, 32> u = f.uniforms();
    EXPECT_EQ(u.size() * sizeof(float), 128u);
    EXPECT_FLOAT_EQ(u[0], f.side / 2.0f);
    EXPECT_FLOAT_EQ(u[2], 60);
    EXPECT_FLOAT_EQ(u[3], 40);
    EXPECT_FLOAT_EQ(u[4], 3);
    EXPECT_FLOAT_EQ(u[5], 0.5f);
    EXPECT_FLOAT_EQ(u[6], 0.25f);
    EXPECT_FLOAT_EQ(u[7], 0.75f);
    EXPECT_FLOAT_EQ(u[8], 0.1f);
    EXPECT_FLOAT_EQ(u[9], 0);
    EXPECT_FLOAT_EQ(u[10], 0.3f);
    EXPECT_FLOAT_EQ(u[11], 0.6f);
    EXPECT_FLOAT_EQ(u[12], 1);
    EXPECT_FLOAT_EQ(u[13], 0.2f);
    // The cue points the same way on the screen: the shader's angle is the drawing's negated.
    EXPECT_FLOAT_EQ(u[14], float(-pointCueAngle(v.state)));
    // The literal pins the angle itself, since the line above would still pass if pointCueAngle
    // changed.
    EXPECT_NEAR(u[14], -0.942, 1e-3);
    // Each colour takes three floats of a group of four, starting at 16, 20 and 24, so the fourth
    // float stays zero; slot 15 fills up the scalars before them.
    for (int pad : {15, 19, 23, 27})
        EXPECT_EQ(u[pad], 0) << pad;
    EXPECT_FLOAT_EQ(u[16], float(c.a1.r));
    EXPECT_FLOAT_EQ(u[22], float(c.a2.b));
    EXPECT_FLOAT_EQ(u[24], float(c.a3.r));
    EXPECT_FLOAT_EQ(u[28], 1);
    EXPECT_FLOAT_EQ(u[29], 0.31f);
    EXPECT_FLOAT_EQ(u[31], 0.4f);
}
