/*
 * Pins how a PointState turns a raw step pair into numbers fit for drawing, while its text keeps
 * the pair as it was given. It also fixes what a frame holds when it is made from a state alone,
 * and how the geometry's scale relates to its size. Code that fills in just some fields of a frame
 * relies on those defaults, so a changed default shows up here first.
 */
#include "PointFrameValues.h"
#include "PointState.h"

#include <gtest/gtest.h>

namespace {

struct Derived {
    const char* name;
    PointState state;
    int steps;
    int step;
    bool indeterminate;
    bool isStarting;
    bool isNeeds;
};

TEST(PointState, ClampsRawPairsForDrawing)
{
    // A step count of zero or less becomes 4 and one above 6 becomes 6; the step is then limited
    // to 0 up to steps - 1. The count has to be settled first: failed(8, 0) gets 4 steps and
    // therefore step 3, and starting(7, 9) gets 6 and 5. The pair (0, 1) is indeterminate
    // whichever case carries it, and states without a pair behave like step 0 of 4.
    const Derived cases[] = {
        {"starting(0, 1)", PointState::starting(0, 1), 1, 0, true, true, false},
        {"failed(0, 1)", PointState::failed(0, 1), 1, 0, true, false, false},
        {"needsYou(0, 1)", PointState::needsYou(0, 1), 1, 0, true, false, true},
        {"starting(3, 6)", PointState::starting(3, 6), 6, 3, false, true, false},
        {"starting(9, 12)", PointState::starting(9, 12), 6, 5, false, true, false},
        {"starting(7, 9)", PointState::starting(7, 9), 6, 5, false, true, false},
        {"starting(2, 0)", PointState::starting(2, 0), 4, 2, false, true, false},
        {"needsYou(1, -3)", PointState::needsYou(1, -3), 4, 1, false, false, true},
        {"starting(-1, 3)", PointState::starting(-1, 3), 3, 0, false, true, false},
        {"starting(-2, 5)", PointState::starting(-2, 5), 5, 0, false, true, false},
        {"failed(8, 0)", PointState::failed(8, 0), 4, 3, false, false, false},
        {"stopped", PointState::stopped(), 4, 0, false, false, false},
        {"running", PointState::running(), 4, 0, false, false, false},
        {"empty", PointState::empty(), 4, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.state.steps(), c.steps);
        EXPECT_EQ(c.state.step(), c.step);
        EXPECT_EQ(c.state.indeterminate(), c.indeterminate);
        EXPECT_EQ(c.state.isStarting(), c.isStarting);
        EXPECT_EQ(c.state.isNeeds(), c.isNeeds);
    }
}

TEST(PointState, EqualityComparesCaseAndPair)
{
    EXPECT_EQ(PointState::starting(1, 5), PointState::starting(1, 5));
    EXPECT_NE(PointState::starting(1, 5), PointState::starting(2, 5));
    EXPECT_NE(PointState::starting(1, 5), PointState::starting(1, 6));
    EXPECT_NE(PointState::starting(1, 5), PointState::needsYou(1, 5));
    EXPECT_EQ(PointState::running(), PointState::running());
    EXPECT_NE(PointState::running(), PointState::stopped());
    // A default-constructed state is a valid one and equals stopped, so an unset state does not
    // look like empty.
    EXPECT_EQ(PointState(), PointState::stopped());
}

TEST(PointState, TextNamesTheCaseAndItsPair)
{
    EXPECT_EQ(PointState::starting(1, 5).text(), "starting(1, 5)");
    EXPECT_EQ(PointState::needsYou(0, 1).text(), "needsYou(0, 1)");
    // The text shows the raw pair, although the same state is drawn with step 0 of 4.
    EXPECT_EQ(PointState::failed(-1, 0).text(), "failed(-1, 0)");
    EXPECT_EQ(PointState::empty().text(), "empty");
    EXPECT_EQ(PointState::stopped().text(), "stopped");
    EXPECT_EQ(PointState::running().text(), "running");
}

TEST(PointFrameValues, DefaultsOfAFrameMadeWithOnlyAState)
{
    const PointFrameValues v{.state = PointState::running()};
    EXPECT_EQ(v.state, PointState::running());
    EXPECT_EQ(v.shell, 1);
    EXPECT_EQ(v.scale, 1);
    EXPECT_EQ(v.breath, 1);
    // These three start at -1, unlike stepAge and stateAge below, which start at 0; code that
    // reads them has to tell the two apart.
    EXPECT_EQ(v.bloom, -1);
    EXPECT_EQ(v.pressAge, -1);
    EXPECT_EQ(v.stoppedAge, -1);
    EXPECT_EQ(v.flow, 37);
    for (double zero : {v.energy, v.alive, v.cool, v.halo, v.run, v.change, v.cue, v.working, v.hold,
                        v.flash, v.offset, v.stepAge, v.stateAge, v.work})
        EXPECT_EQ(zero, 0);
    // Six entries match the largest step count that steps() returns. An unset lockAge is an empty
    // optional, which is distinct from an age of 0.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(v.seg[k], 0);
        EXPECT_FALSE(v.lockAge[k].has_value());
    }
    EXPECT_EQ(v.cueColor, (PointRGB{1, 0.69, 0.2}));
}

TEST(PointGeometry, ScaleFollowsTheSize)
{
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments. All four numbers shrink tenfold in the second case, and k() follows from 1 to
    // 0.1.
    EXPECT_DOUBLE_EQ((PointGeometry{360, 180, 180, 120}).k(), 1.0);
    EXPECT_DOUBLE_EQ((PointGeometry{36, 18, 18, 12}).k(), 0.1);
}

} // namespace
