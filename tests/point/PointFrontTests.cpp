/*
 * Checks the vector drawing in front of the orb: the step ring with its cue, the run, hold and
 * change rings, and the short rings that follow an event. Each test fills in a PointFrameValues by
 * hand, lets front() paint it onto a RecordingDevice and inspects the recorded operations instead
 * of pixels. Drawn picks operations out by kind or by radius; strokes that share a radius are told
 * apart by pen width and alpha. Angles are in radians with y pointing down, so −π/2 is the top and
 * growing angles run clockwise.
 */
#include "PointFront.h"

#include "RecordingPainter.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
// The rim is 1.25 times the last field: 1.25 × 108 = 135 and 1.25 × 27 = 33.75. The fields before
// it are the side of the square view and its centre.
const PointGeometry big{360, 180, 180, 108};        // k 1, rim 135
const PointGeometry small{90, 45, 45, 27};          // m 1, rim 33.75
const QPointF bigCentre(180, 180);
const PointFrameColors colours(PointPalette(PointRGB{0.24, 0.48, 1.0}), 0);

struct Drawn {
    std::vector<RecordedOp> ops;

    // Stroked polylines near a radius.
    std::vector<RecordedOp> arcsAt(double radius, QPointF centre = bigCentre) const
    {
        std::vector<RecordedOp> out;
        // Full circles are recorded as ellipses and the cue's tick as a line, so neither is
        // returned here even when it lies on this radius.
        for (const RecordedOp& op : ops)
            if (op.kind == RecordedOp::Kind::polyline && std::abs(op.radius(centre) - radius) < 0.01)
                out.push_back(op);
        return out;
    }
    std::vector<RecordedOp> ofKind(RecordedOp::Kind kind) const
    {
        std::vector<RecordedOp> out;
        for (const RecordedOp& op : ops)
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }
};

// The defaults give a big, dark, still point with its cue at full breath. Lock flashes, bloom,
// press and stop rings need still = false, so a test for one of them has to pass that flag
// explicitly.
Drawn front(const PointFrameValues& v, const PointGeometry& g = big, bool light = false,
            bool mini = false, bool still = true, double cueBreath = 1)
{
    RecordingDevice device(int(g.size));
    QPainter painter(&device);
    drawPointFront(painter, g, v, colours, light, mini, still, cueBreath);
    painter.end();
    // The device ends with this function, so Drawn keeps its own vector of the operations.
    return {device.ops()};
}

PointFrameValues ring(PointState state)
{
    PointFrameValues v{.state = state};
    // The step ring needs a halo above 0.005 to be drawn, so tests of tracks, fills, cue and
    // flashes start from a halo of 1.
    v.halo = 1;
    return v;
}

} // namespace

TEST(PointFront, NothingOfTheStepRingBelowTheHaloThreshold)
{
    // Segments, cue and a fresh lock flash are all switched on, so an empty recording can only
    // come from the halo. The limit itself, 0.005, still counts as hidden; 0.0051 draws.
    PointFrameValues v = ring(PointState::failed(2, 5));
    v.seg = {1, 1, 1, 1, 1, 1};
    v.cue = 1;
    v.lockAge[0] = 0.1;
    v.halo = 0.005;
    EXPECT_TRUE(front(v, big, false, false, false).ops.empty());
    v.halo = 0.0051;
    EXPECT_FALSE(front(v, big, false, false, false).ops.empty());
}

TEST(PointFront, TracksBeginJustClockwiseOfTheTopWithTheirGaps)
{
    // Four steps on the big orb: gaps of 0.075 rad, the first track 0.0375 past the top.
    const PointFrameValues v = ring(PointState::starting(1, 4));
    const Drawn drawn = front(v);
    std::vector<RecordedOp> tracks;
    // Cue, fills and flashes can share the rim with the tracks, so a track is recognised by its
    // width of 1 and alpha of 0.15. The 0.004 tolerance just covers one 8-bit alpha step, 1/255 ≈
    // 0.0039.
    for (const RecordedOp& op : drawn.arcsAt(135))
        if (op.pen.widthF() == 1 && std::abs(op.strokeAlpha() - 0.15) < 0.004)
            tracks.push_back(op);
    ASSERT_EQ(tracks.size(), 4u);
    EXPECT_NEAR(tracks[0].startAngle(bigCentre), -pi / 2 + 0.0375, 1e-9);
    // A quarter segment ends at angle 0, and half of the 0.075 gap is taken from each side of that
    // boundary: track 0 stops at −0.0375 and track 1 starts at +0.0375. The indices rely on tracks
    // being drawn clockwise from the top.
    EXPECT_NEAR(tracks[0].endAngle(bigCentre), 0 - 0.0375, 1e-9);
    EXPECT_NEAR(tracks[1].startAngle(bigCentre), 0 + 0.0375, 1e-9);
    EXPECT_EQ(tracks[0].pen.capStyle(), Qt::RoundCap);

    // A small point uses gaps of 0.16 rad.
    const Drawn mini = front(v, small, false, true, true);
    const auto miniTracks = mini.arcsAt(33.75, QPointF(45, 45));
    ASSERT_FALSE(miniTracks.empty());
    EXPECT_NEAR(miniTracks.front().startAngle(QPointF(45, 45)), -pi / 2 + 0.08, 1e-9);
}

TEST(PointFront, AnIndeterminateStateHasOneFullTrackAndTheLoneCue)
{
    // With a single step there are no boundaries to show, so the track is one ellipse and the cue
    // takes a fixed place at the upper right, from −80° to −10°.
    const Drawn failed = [] {
        PointFrameValues v = ring(PointState::failed(0, 1));
        v.cue = 1;
        v.cueColor = PointInk::redDark;
        return front(v);
    }();
    const auto circles = failed.ofKind(RecordedOp::Kind::ellipse);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].radius(bigCentre), 135, 1e-9);
    const auto cue = failed.arcsAt(135);
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_NEAR(cue[0].startAngle(bigCentre), -80 * pi / 180, 1e-9);
    EXPECT_NEAR(cue[0].endAngle(bigCentre), -10 * pi / 180, 1e-9);
    EXPECT_NEAR(cue[0].pen.widthF(), 2.6, 1e-9);
    EXPECT_EQ(cue[0].pen.color().red(), 255);
    const auto ticks = failed.ofKind(RecordedOp::Kind::line);
    ASSERT_EQ(ticks.size(), 1u);
    // A radial tick at −10°, from 9 inside the ring to 1.35 outside it.
    EXPECT_NEAR(ticks[0].radius(bigCentre), 126, 1e-9);
    // The outer end is worked out from the second point: 135 + 1.35 = 136.35. With the inner end
    // at 135 − 9 = 126, the tick is 10.35 long and crosses the rim.
    EXPECT_NEAR(std::hypot(ticks[0].points[1].x() - 180, ticks[0].points[1].y() - 180), 136.35, 1e-9);
    EXPECT_NEAR(ticks[0].startAngle(bigCentre), -10 * pi / 180, 1e-9);

    // Needs you: two arcs with a 6° notch in the middle of −80° … −10°, breathing.
    PointFrameValues needs = ring(PointState::needsYou(0, 1));
    needs.cue = 1;
    // The last argument, a cueBreath of 0.5, halves the cue's alpha from 0.95 to 0.475. The span
    // from −80° to −10° has its middle at −45°, so a 6° notch leaves −48° and −42° as the inner
    // ends.
    const auto arcs = front(needs, big, false, false, false, 0.5).arcsAt(135);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR(arcs[0].startAngle(bigCentre), -80 * pi / 180, 1e-9);
    EXPECT_NEAR(arcs[0].endAngle(bigCentre), -48 * pi / 180, 1e-9);
    EXPECT_NEAR(arcs[1].startAngle(bigCentre), -42 * pi / 180, 1e-9);
    EXPECT_NEAR(arcs[1].endAngle(bigCentre), -10 * pi / 180, 1e-9);
    // Round caps would reach past the ends of both arcs by half the pen width and narrow the
    // notch.
    EXPECT_EQ(arcs[0].pen.capStyle(), Qt::FlatCap);
    EXPECT_NEAR(arcs[0].strokeAlpha(), 0.95 * 0.5, 0.004);
}

TEST(PointFront, AFailedStepDimsTheTracksAfterItAndMarksSixtyPercentOfIt)
{
    PointFrameValues v = ring(PointState::failed(2, 5));
    v.cue = 1;
    v.cueColor = PointInk::redDark;
    const Drawn drawn = front(v);
    const double w = 2 * pi / 5;
    const double gap = 0.075;
    // Five steps give segments of 2π/5 ≈ 1.257 rad, and each track loses half a gap at both ends,
    // which leaves about 1.182 rad.
    auto from = [&](int j) { return j * w - pi / 2 + gap / 2; };
    auto to = [&](int j) { return (j + 1) * w - pi / 2 - gap / 2; };
    // Angles that differ by a whole turn must compare as equal. to(3) is about 3.42, already past
    // π, while the same direction can also be given as about −2.87; remainder brings their
    // difference back to 0.
    auto wrap = [](double a) { return std::remainder(a, 2 * pi); };

    // −1 marks a segment for which no track was found, which is the expected outcome for the
    // failed step, index 2.
    std::vector<double> trackAlphaBySegment(5, -1);
    RecordedOp cue;
    bool cueFound = false;
    for (const RecordedOp& op : drawn.arcsAt(135)) {
        for (int j = 0; j < 5; ++j) {
            if (std::abs(wrap(op.startAngle(bigCentre) - from(j))) < 1e-9 && op.pen.widthF() == 1
                && std::abs(wrap(op.endAngle(bigCentre) - to(j))) < 1e-9)
                trackAlphaBySegment[j] = op.strokeAlpha();
        }
        // Width 2.6 singles out the cue, as tracks are 1 wide.
        if (op.pen.widthF() == 2.6) {
            cue = op;
            cueFound = true;
        }
    }
    EXPECT_NEAR(trackAlphaBySegment[0], 0.15, 0.004);
    EXPECT_NEAR(trackAlphaBySegment[1], 0.15, 0.004);
    EXPECT_EQ(trackAlphaBySegment[2], -1) << "the failed step has no track";
    // Tracks after the failed step are dimmed to 0.35 of their usual alpha: 0.35 × 0.15 = 0.0525.
    EXPECT_NEAR(trackAlphaBySegment[3], 0.35 * 0.15, 0.004);
    EXPECT_NEAR(trackAlphaBySegment[4], 0.35 * 0.15, 0.004);

    ASSERT_TRUE(cueFound);
    // The cue covers the first 60 % of the failed segment, 0.6 × 1.182 ≈ 0.709 rad past its start,
    // and the tick stands exactly where the cue ends.
    const double split = from(2) + 0.6 * (to(2) - from(2));
    EXPECT_NEAR(wrap(cue.startAngle(bigCentre) - from(2)), 0, 1e-9);
    EXPECT_NEAR(wrap(cue.endAngle(bigCentre) - split), 0, 1e-9);
    const auto ticks = drawn.ofKind(RecordedOp::Kind::line);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_NEAR(wrap(ticks[0].startAngle(bigCentre) - split), 0, 1e-9);
}

TEST(PointFront, FillsCoverTheirShareOfASegment)
{
    struct Case {
        double seg;
        bool drawn;
        double share;
    };
    // The expected shares fit 1.15 × seg capped at 1: 0.5 gives 0.575, and 0.9 would give 1.035
    // and so counts as full. A value as low as 0.01 draws no fill at all.
    for (const Case& c : {Case{0.9, true, 1.0}, Case{0.5, true, 0.575}, Case{0.01, false, 0}}) {
        PointFrameValues v = ring(PointState::starting(3, 4));
        v.seg[0] = c.seg;
        // A light appearance draws the fill directly (no glow layer).
        const Drawn drawn = front(v, big, true);
        std::vector<RecordedOp> fills;
        for (const RecordedOp& op : drawn.arcsAt(135))
            if (std::abs(op.pen.widthF() - 2.2) < 1e-9)
                fills.push_back(op);
        ASSERT_EQ(fills.size(), c.drawn ? 1u : 0u) << c.seg;
        if (!c.drawn)
            continue;
        const double from = -pi / 2 + 0.0375;
        // The share applies to the segment without its gap, so a full fill ends where the track
        // ends and does not run into the next segment.
        const double span = pi / 2 - 0.075;
        EXPECT_NEAR(fills[0].startAngle(bigCentre), from, 1e-9);
        EXPECT_NEAR(fills[0].endAngle(bigCentre), from + span * c.share, 1e-9);
        EXPECT_NEAR(fills[0].strokeAlpha(), 0.95, 0.004);
    }
}

TEST(PointFront, TheDarkBigFillGlowsThroughABlurredLayer)
{
    PointFrameValues v = ring(PointState::starting(3, 4));
    v.seg = {1, 1, 1, 0, 0, 0};
    // Dark and big: each filled segment goes through its own shadowed layer (two images each).
    EXPECT_EQ(front(v).ofKind(RecordedOp::Kind::image).size(), 6u);
    // Light or small: drawn directly.
    EXPECT_TRUE(front(v, big, true).ofKind(RecordedOp::Kind::image).empty());
    EXPECT_TRUE(front(v, small, false, true).ofKind(RecordedOp::Kind::image).empty());
}

TEST(PointFront, ALockFlashLastsSevenTenthsOfASecond)
{
    PointFrameValues v = ring(PointState::starting(2, 4));
    // Half of the 0.7 s life. The expected alpha of 0.2125 equals 0.85 × 0.5².
    v.lockAge[1] = 0.35;
    const Drawn drawn = front(v, big, false, false, false);
    std::vector<RecordedOp> flashes;
    for (const RecordedOp& op : drawn.arcsAt(135))
        if (std::abs(op.pen.widthF() - 4.4) < 1e-9)
            flashes.push_back(op);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_NEAR(flashes[0].strokeAlpha(), 0.2125, 0.004);

    v.lockAge[1] = 0.7;
    // At exactly 0.7 the flash is already over, so no stroke of width 2.4 may be left on the rim.
    for (const RecordedOp& op : front(v, big, false, false, false).arcsAt(135))
        EXPECT_GT(std::abs(op.pen.widthF() - 2.4), 1e-6);
    // Still frames show no lock flash at all.
    v.lockAge[1] = 0.1;
    for (const RecordedOp& op : front(v, big, false, false, true).arcsAt(135))
        EXPECT_LT(op.pen.widthF(), 2.4 + 1e-9);
}

TEST(PointFront, RunRingGivesWayToTheHoldRingWhileHeld)
{
    PointFrameValues v{.state = PointState::running()};
    v.run = 1;
    // The halo stays at its default here, which keeps the step ring away and leaves the run ring
    // as the lone ellipse.
    const auto idle = front(v).ofKind(RecordedOp::Kind::ellipse);
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_NEAR(idle[0].radius(bigCentre), 135, 1e-9);
    EXPECT_NEAR(idle[0].strokeAlpha(), 0.22, 0.004);

    v.hold = 0.5;
    const Drawn held = front(v);
    const auto track = held.ofKind(RecordedOp::Kind::ellipse);
    ASSERT_EQ(track.size(), 1u);
    // There is still just one ellipse, and its alpha is the hold track's 0.08, not the run ring's
    // 0.22: the one replaces the other instead of lying over it.
    EXPECT_NEAR(track[0].strokeAlpha(), 0.08, 0.004);
    const auto arc = held.arcsAt(135);
    ASSERT_EQ(arc.size(), 1u);
    // Half held: the arc runs from the top through half the circle and has lost its end.
    EXPECT_NEAR(arc[0].startAngle(bigCentre), -pi / 2, 1e-9);
    EXPECT_NEAR(arc[0].endAngle(bigCentre), pi / 2, 1e-9);
    EXPECT_NEAR(arc[0].pen.widthF(), 2, 1e-9);

    v.hold = 1;
    // A complete hold leaves no arc on the rim, so the arc does not simply grow into a full
    // circle.
    EXPECT_TRUE(front(v).arcsAt(135).empty());

    // Starting with no run: the hold ring only while held, at the halo's strength.
    PointFrameValues start = ring(PointState::starting(0, 1));
    start.halo = 0.6;
    start.hold = 0.3;
    // The lone step's own track can be an ellipse on the same radius, so the hold track is
    // searched for by alpha, 0.08 × 0.6 = 0.048, instead of by count.
    bool found = false;
    for (const RecordedOp& op : front(start).ofKind(RecordedOp::Kind::ellipse))
        if (std::abs(op.radius(bigCentre) - 135) < 1e-9 && std::abs(op.strokeAlpha() - 0.048) < 0.004)
            found = true;
    EXPECT_TRUE(found);
}

TEST(PointFront, TheChangeRingNeverLeavesTheView)
{
    PointFrameValues v{.state = PointState::running()};
    v.change = 1;
    const auto open = front(v).ofKind(RecordedOp::Kind::ellipse);
    ASSERT_EQ(open.size(), 1u);
    // The open ring lies 8 outside the rim: 135 + 8 = 143, well below the limit of 0.49 × 360 =
    // 176.4.
    EXPECT_NEAR(open[0].radius(bigCentre), 143, 1e-9);
    // A tight square: 1.25 R + 3 would pass 0.49 of the size.
    const PointGeometry tight{100, 50, 50, 40};
    const auto capped = front(v, tight).ofKind(RecordedOp::Kind::ellipse);
    ASSERT_EQ(capped.size(), 1u);
    // 1.25 × 40 + 3 = 53 would leave the 100 wide view, whose half is 50, so the radius is held at
    // 0.49 × 100 = 49.
    EXPECT_NEAR(capped[0].radius(QPointF(50, 50)), 49, 1e-9);
    EXPECT_NEAR(capped[0].pen.widthF(), 0.8, 1e-9);
}

TEST(PointFront, SmallAndStillPointsShowNoBloomPressOrStopRings)
{
    PointFrameValues v{.state = PointState::running()};
    v.bloom = 0.5;
    v.pressAge = 0.1;
    v.stoppedAge = 0.1;
    // Shows first that these values do draw on a big moving point. Without this check the empty
    // results below would also pass if the values drew nothing anywhere.
    EXPECT_FALSE(front(v, big, false, false, false).ops.empty());
    EXPECT_TRUE(front(v, big, false, false, true).ops.empty());
    EXPECT_TRUE(front(v, small, false, true, false).ops.empty());
    EXPECT_TRUE(front(v, small, false, true, true).ops.empty());
}

TEST(PointFront, BloomClosesTheStepRingThenSendsWavesOut)
{
    PointFrameValues v{.state = PointState::running()};
    // Bloom is an age in seconds, and 0 is its first live moment. Running has no steps of its own,
    // yet the closing ring starts with four segments.
    v.bloom = 0;
    const Drawn closing = front(v, big, false, false, false);
    const auto arcs = closing.arcsAt(135);
    ASSERT_EQ(arcs.size(), 4u);
    EXPECT_NEAR(arcs[0].startAngle(bigCentre), -pi / 2 + 0.0375, 1e-9);
    EXPECT_NEAR(arcs[0].pen.widthF(), 2.4, 1e-9);
    EXPECT_TRUE(closing.ofKind(RecordedOp::Kind::path).empty()) << "no band at the start";

    v.bloom = 0.08;
    const Drawn half = front(v, big, false, false, false);
    // Closing takes 0.16 s. Halfway, at 0.08, the half gap has shrunk from 0.0375 to 0.01875, the
    // width has grown from 2.4 to 3.2, and the band has appeared as a path.
    EXPECT_NEAR(half.arcsAt(135)[0].startAngle(bigCentre), -pi / 2 + 0.01875, 1e-9);
    EXPECT_NEAR(half.arcsAt(135)[0].pen.widthF(), 3.2, 1e-9);
    EXPECT_EQ(half.ofKind(RecordedOp::Kind::path).size(), 1u);

    // The first wave starts at the rim and reaches 0.485 of the size less 4 k.
    v.bloom = 0.16;
    auto circles = front(v, big, false, false, false).ofKind(RecordedOp::Kind::ellipse);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].radius(bigCentre), 135, 1e-9);
    EXPECT_NEAR(circles[0].strokeAlpha(), 0.85, 0.004);
    v.bloom = 1.3;
    circles = front(v, big, false, false, false).ofKind(RecordedOp::Kind::ellipse);
    ASSERT_EQ(circles.size(), 1u);
    // 0.485 × 360 − 4 = 170.6, which is inside the half size of 180. The alpha has reached exactly
    // 0 by then, so the wave ends without a visible jump.
    EXPECT_NEAR(circles[0].radius(bigCentre), 0.485 * 360 - 4, 1e-9);
    EXPECT_EQ(circles[0].pen.color().alpha(), 0);
}

TEST(PointFront, PressAndStopRings)
{
    PointFrameValues v{.state = PointState::starting(0, 1)};
    // An age of 0 is live, not absent. The halo is left at its default, so the step ring of the
    // starting state adds nothing to the count.
    v.pressAge = 0;
    auto circles = front(v, big, false, false, false).ofKind(RecordedOp::Kind::ellipse);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].radius(bigCentre), 1.06 * 108, 1e-9);
    EXPECT_NEAR(circles[0].strokeAlpha(), 0.5, 0.004);
    // The press ring is over at 0.45 s and the stop ring below at 0.55 s; each limit itself
    // already draws nothing.
    v.pressAge = 0.45;
    EXPECT_TRUE(front(v, big, false, false, false).ops.empty());

    PointFrameValues s{.state = PointState::stopped()};
    s.stoppedAge = 0;
    circles = front(s, big, false, false, false).ofKind(RecordedOp::Kind::ellipse);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].radius(bigCentre), 135, 1e-9);
    EXPECT_NEAR(circles[0].pen.widthF(), 2, 1e-9);
    s.stoppedAge = 0.55;
    EXPECT_TRUE(front(s, big, false, false, false).ops.empty());
}

TEST(PointFront, AnEmptyPointShowsAFaintRingOnlyWhileNoHaloShows)
{
    PointFrameValues v{.state = PointState::empty()};
    auto circles = front(v, big, true).ofKind(RecordedOp::Kind::ellipse);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].strokeAlpha(), 0.1, 0.004);
    EXPECT_NEAR(front(v).ofKind(RecordedOp::Kind::ellipse)[0].strokeAlpha(), 0.08, 0.004);
    // A halo of 0.01 is above the 0.005 threshold of the step ring, so the faint placeholder has
    // to go to avoid two rings at once.
    v.halo = 0.01;
    EXPECT_TRUE(front(v).ofKind(RecordedOp::Kind::ellipse).empty());
}
