/*
 * Checks how a point's state turns into animated values over time. PointMotion takes in changes
 * through sync() and computes a frame with values(), both for a time passed in by the caller, so
 * the tests move through seconds without waiting. A sync that changes something records where the
 * values stood and eases on from there; epoch() counts such transitions. settled() gives a
 * motionless picture, while interval() says how long a frame may stay and drives PointSchedule.
 * Calls to sync() must come in order of time, as each builds on the one before.
 */
#include "PointMotion.h"
#include "PointTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A realistic wall-clock instant (seconds since 2001), so the −99 "never" stamps are far away.
constexpr double T = 788000000.0;

// Syncs a state with no change, hold or nudge, on a dark appearance.
void show(PointMotion& m, const PointState& s, double now, double hold = 0, int nudge = 0)
{
    // The arguments after the state are the change flag, the hold level, the nudge count, the
    // light appearance and the time.
    m.sync(s, false, hold, nudge, false, now);
}

TEST(PointMotion, FirstSyncShowsTheStateAsLongEstablished)
{
    PointMotion m;
    show(m, PointState::running(), T);
    const PointFrameValues v = m.values(T);
    // The first sync has nothing to ease from, so energy, life and run ring are at their targets
    // at once and epoch stays 0. −1 for bloom and pressAge means that no such event is going on.
    EXPECT_EQ(v.state, PointState::running());
    EXPECT_DOUBLE_EQ(v.energy, 1);
    EXPECT_DOUBLE_EQ(v.alive, 1);
    EXPECT_DOUBLE_EQ(v.run, 1);
    EXPECT_EQ(v.bloom, -1);
    EXPECT_EQ(v.pressAge, -1);
    EXPECT_EQ(v.flash, 0);
    EXPECT_DOUBLE_EQ(v.scale, 1);
    EXPECT_DOUBLE_EQ(m.interval(T), 0.05);
    EXPECT_EQ(m.epoch(), 0);
}

TEST(PointMotion, UnchangedSyncKeepsEpochAndValues)
{
    PointMotion m;
    show(m, PointState::stopped(), T - 10);
    show(m, PointState::starting(1, 4), T - 1);
    const int epoch = m.epoch();
    const PointFrameValues before = m.values(T);
    // Syncing the same state again must not restart the easing or the ages; callers may then sync
    // as often as they like.
    show(m, PointState::starting(1, 4), T);
    EXPECT_EQ(m.epoch(), epoch);
    const PointFrameValues after = m.values(T);
    EXPECT_EQ(after.energy, before.energy);
    EXPECT_EQ(after.flow, before.flow);
    EXPECT_EQ(after.stepAge, before.stepAge);
    EXPECT_EQ(after.pressAge, before.pressAge);
}

TEST(PointMotion, TransitionEasesFromTheSnapshotAtEachRate)
{
    PointMotion m;
    show(m, PointState::stopped(), T - 10);
    show(m, PointState::running(), T);
    EXPECT_EQ(m.epoch(), 1);

    struct Case {
        double at;
        double energy, alive, run;
    };
    // Each value approaches its target as 1 − exp(−rate × t), with rates of 2.6 for energy, 1.6
    // for life and 1.4 for the run ring. After 0.5 s that gives about 0.727, 0.551 and 0.503.
    for (const Case c : {Case{0, 0, 0, 0}, Case{0.5, 1 - std::exp(-1.3), 1 - std::exp(-0.8), 1 - std::exp(-0.7)},
                         Case{2, 1 - std::exp(-5.2), 1 - std::exp(-3.2), 1 - std::exp(-2.8)}}) {
        SCOPED_TRACE(c.at);
        const PointFrameValues v = m.values(T + c.at);
        EXPECT_NEAR(v.energy, c.energy, 1e-9);
        EXPECT_NEAR(v.alive, c.alive, 1e-9);
        EXPECT_NEAR(v.run, c.run, 1e-9);
        EXPECT_EQ(v.bloom, -1) << "no bloom without a start";
        EXPECT_NEAR(v.stateAge, c.at, 1e-6);
    }
}

TEST(PointMotion, TimeBasesContinueAcrossATransition)
{
    PointMotion m;
    show(m, PointState::stopped(), T - 10);
    show(m, PointState::starting(0, 1), T - 5);
    const PointFrameValues before = m.values(T);
    show(m, PointState::needsYou(0, 1), T);
    const PointFrameValues after = m.values(T);
    // Flow and work accumulate over time. A change of state may alter their speed but not their
    // value at that moment, or the picture would jump.
    EXPECT_NEAR(after.flow, before.flow, 1e-9);
    EXPECT_NEAR(after.work, before.work, 1e-9);
    EXPECT_NEAR(after.energy, before.energy, 1e-9);
    // Still states run the flow at 0.7 per second and hold the streams' time base.
    show(m, PointState::stopped(), T + 1);
    const PointFrameValues still = m.values(T + 1);
    // Two seconds at 0.7 per second make 1.4.
    EXPECT_NEAR(m.values(T + 3).flow - still.flow, 1.4, 1e-6);
    EXPECT_EQ(m.values(T + 3).work, still.work);
}

TEST(PointMotion, CompletedStartBlooms)
{
    PointMotion m;
    show(m, PointState::stopped(), T - 20);
    show(m, PointState::starting(5, 6), T - 10);
    show(m, PointState::running(), T);

    struct Case {
        double at;
        double bloom;
    };
    for (const Case c : {Case{0, 0}, Case{1.3, 1.3}, Case{2.5999, 2.5999}, Case{2.6001, -1}, Case{5, -1}}) {
        SCOPED_TRACE(c.at);
        // Near T, doubles are about 1.2e-7 apart, so an age such as 1.3 s cannot be recovered
        // exactly. That is why many checks here allow 1e-6.
        EXPECT_NEAR(m.values(T + c.at).bloom, c.bloom, 1e-6);
    }
    // The run ring waits one second while the bloom plays. At 2 s it has therefore eased for one
    // second, which gives 1 − exp(−1.4) ≈ 0.753.
    for (double at : {0.0, 0.5, 0.99})
        EXPECT_EQ(m.values(T + at).run, 0) << at;
    EXPECT_NEAR(m.values(T + 2).run, 1 - std::exp(-1.4), 1e-6);
    EXPECT_EQ(m.values(T + 2).halo, 0);
    EXPECT_NEAR(m.values(T + 0.12).scale, 0.955, 1e-6);
    // Half of the 0.12 s dip has passed, and half of its depth is reached: 1 − 0.0225 = 0.9775.
    EXPECT_NEAR(m.values(T + 0.06).scale, 1 - 0.045 * 0.5, 1e-6);
    // Energy rises from where the start left it toward 1 at rate 5.
    const double from = m.values(T).energy;
    EXPECT_NEAR(m.values(T + 0.2).energy, 1 + (from - 1) * std::exp(-1.0), 1e-6);

    // A completed start keeps the full frame rate for 5.4 s, longer than the 4.2 s of an ordinary
    // transition.
    EXPECT_DOUBLE_EQ(m.interval(T + 5.39), 1.0 / 60);
    EXPECT_DOUBLE_EQ(m.interval(T + 5.41), 0.05);
}

TEST(PointMotion, StepsLockInWithinOneStart)
{
    PointMotion m;
    show(m, PointState::stopped(), T - 10);
    show(m, PointState::starting(1, 6), T - 3);
    // Going from step 1 to step 3 completes steps 1 and 2 at once, so both get a lock age of 0.
    // Step 0 was already complete when this start first appeared and gets none.
    show(m, PointState::starting(3, 6), T);

    const PointFrameValues v = m.values(T);
    EXPECT_FALSE(v.lockAge[0].has_value());
    ASSERT_TRUE(v.lockAge[1].has_value());
    ASSERT_TRUE(v.lockAge[2].has_value());
    EXPECT_NEAR(*v.lockAge[1], 0, 1e-9);
    EXPECT_NEAR(*v.lockAge[2], 0, 1e-9);
    for (int k = 3; k < 6; ++k)
        EXPECT_FALSE(v.lockAge[k].has_value()) << k;
    EXPECT_NEAR(v.stepAge, 0, 1e-9);
    EXPECT_EQ(v.flash, 0) << "a new step is not a new start";
    EXPECT_NEAR(*m.values(T + 0.5).lockAge[2], 0.5, 1e-6);
    // Segments below the step light up.
    EXPECT_NEAR(m.values(T + 10).seg[2], 1, 1e-3);
    EXPECT_NEAR(m.values(T + 10).seg[3], 0, 1e-9);

    // Leaving the starting state clears all lock ages, even those only a second old.
    show(m, PointState::running(), T + 1);
    for (const auto& age : m.values(T + 1).lockAge)
        EXPECT_FALSE(age.has_value());
}

TEST(PointMotion, StartFlashesAndDips)
{
    PointMotion m;
    show(m, PointState::stopped(), T - 10);
    show(m, PointState::starting(0, 6), T);

    const PointFrameValues v = m.values(T);
    EXPECT_NEAR(v.pressAge, 0, 1e-9);
    EXPECT_NEAR(v.flash, 1, 1e-9);
    // 0.497 is exp(−7 × 0.1). The tail is cut to exactly 0 after 0.6 s instead of fading forever.
    EXPECT_NEAR(m.values(T + 0.1).flash, 0.497, 0.001);
    EXPECT_EQ(m.values(T + 0.6001).flash, 0);
    EXPECT_NEAR(m.values(T + 0.15).scale, 0.965, 1e-6);
    EXPECT_NEAR(m.values(T + 1.5).pressAge, 1.5, 1e-6);
    // The press age is reported for 2 s and then returns to −1.
    EXPECT_EQ(m.values(T + 2.0001).pressAge, -1);
}

TEST(PointMotion, ReleasedHoldRingFades)
{
    PointMotion running;
    show(running, PointState::running(), T - 10);
    show(running, PointState::running(), T - 1, 0.8);
    show(running, PointState::running(), T, 0);
    EXPECT_NEAR(running.values(T).hold, 0.8, 1e-9);
    // The released ring fades at rate 8 from the level it had: 0.8 × exp(−0.8) ≈ 0.359.
    // displayedHold() must agree with the value in the frame.
    EXPECT_NEAR(running.values(T + 0.1).hold, 0.359, 0.001);
    EXPECT_NEAR(running.displayedHold(T + 0.1), 0.8 * std::exp(-0.8), 1e-6);
    // The state itself is long settled here and would allow 0.05, so the short interval comes from
    // the fading ring.
    EXPECT_DOUBLE_EQ(running.interval(T + 0.69), 1.0 / 60);

    PointMotion stopped;
    show(stopped, PointState::stopped(), T - 10);
    show(stopped, PointState::stopped(), T - 1, 0.8);
    show(stopped, PointState::stopped(), T, 0);
    // A stopped point has no fading ring: the hold drops to 0 at once.
    EXPECT_EQ(stopped.values(T).hold, 0);
}

TEST(PointMotion, HoldShowsWhilePressed)
{
    PointMotion m;
    show(m, PointState::starting(0, 1), T - 10);
    show(m, PointState::starting(0, 1), T, 0.4);
    // While pressed, the level is shown as given, without easing, so the ring follows the press
    // directly.
    EXPECT_DOUBLE_EQ(m.values(T).hold, 0.4);
    EXPECT_DOUBLE_EQ(m.interval(T + 0.29), 1.0 / 60);
    // A release part-way fades from the level the ring showed.
    show(m, PointState::starting(0, 1), T + 1, 0);
    EXPECT_NEAR(m.values(T + 1.05).hold, 0.4 * std::exp(-0.4), 1e-6);
}

TEST(PointMotion, StopByHoldCollapsesTheLight)
{
    struct Case {
        const char* name;
        double releasedAgo; // the hold went to 0 this long before the stop; negative: still held
        bool byHold;
    };
    const Case cases[] = {
        {"still held", -1, true},
        {"released 0.5 s before", 0.5, true},
        {"released 0.7 s before", 0.7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointMotion m;
        show(m, PointState::running(), T - 10);
        show(m, PointState::running(), T - 2, 1);
        double hold = 1;
        if (c.releasedAgo >= 0) {
            show(m, PointState::running(), T - c.releasedAgo, 0);
            hold = 0;
        }
        // In the first case the full hold is still passed in together with the stopped state, yet
        // the ring has to be gone at once.
        show(m, PointState::stopped(), T, hold);
        const PointFrameValues v = m.values(T);
        if (c.byHold) {
            EXPECT_NEAR(v.stoppedAge, 0, 1e-9);
            // A stop by hold cuts energy and life to 0.05 or less immediately. Any other stop
            // starts from the level shown, 1, and decays at the usual rate: exp(−2.6 × 0.1).
            EXPECT_LE(v.energy, 0.05 + 1e-12);
            EXPECT_LE(v.alive, 0.05 + 1e-12);
            EXPECT_EQ(v.run, 0);
            EXPECT_NEAR(m.values(T + 0.225).scale, 0.97, 1e-6);
        } else {
            EXPECT_EQ(v.stoppedAge, -1);
            EXPECT_NEAR(v.energy, 1, 1e-9);
            EXPECT_NEAR(m.values(T + 0.1).energy, std::exp(-0.26), 1e-6);
            EXPECT_DOUBLE_EQ(m.values(T + 0.225).scale, 1);
        }
        EXPECT_EQ(v.hold, 0) << "the ring is gone at once";
    }
}

TEST(PointMotion, NudgeShakes)
{
    PointMotion m;
    show(m, PointState::starting(0, 1), T - 10);
    // The nudge is a running count. A change in the count starts a shake, and its size has no
    // further meaning in this test.
    show(m, PointState::starting(0, 1), T, 0, 1);
    EXPECT_EQ(m.epoch(), 1);
    EXPECT_NEAR(m.values(T).offset, 0, 1e-9);
    EXPECT_NEAR(m.values(T + 0.1).offset, -0.082, 0.001);
    // The shake ends at 0.48 s with the point back in its place, so there is no jump when the
    // offset becomes 0 for good.
    EXPECT_NEAR(m.values(T + 0.48).offset, 0, 1e-6);
    EXPECT_EQ(m.values(T + 1).offset, 0);
    // The same count again is no new nudge.
    show(m, PointState::starting(0, 1), T + 1, 0, 1);
    EXPECT_EQ(m.epoch(), 1);
}

TEST(PointMotion, ChangeFlagAloneIsATransition)
{
    PointMotion m;
    show(m, PointState::running(), T - 10);
    m.sync(PointState::running(), true, 0, 0, false, T);
    EXPECT_EQ(m.epoch(), 1);
    const PointFrameValues v = m.values(T + 0.5);
    EXPECT_NEAR(v.change, 1 - std::exp(-1.5), 1e-9);
    // The first sync, at T − 10, dates the state 100 s further back so that it looks long
    // established: 100 + 10 + 0.5 = 110.5. The change flag must not reset this age.
    EXPECT_NEAR(v.stateAge, 110.5, 1e-6) << "the state itself did not change";
    EXPECT_EQ(v.pressAge, -1);
}

TEST(PointMotion, SettledPictures)
{
    struct Case {
        const char* name;
        PointState state;
        double energy;
        double cue;
        double stepAge;
    };
    const Case cases[] = {
        {"starting(2, 4)", PointState::starting(2, 4), 0.565, 0, 1.2},
        {"starting(0, 1)", PointState::starting(0, 1), 0.196, 0, 1.2},
        {"needsYou(0, 1)", PointState::needsYou(0, 1), 0.24, 1, 100},
        {"running", PointState::running(), 1, 0, 100},
        {"failed(0, 1)", PointState::failed(0, 1), 0.04, 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointMotion m;
        show(m, c.state, 0);
        const PointFrameValues v = m.settled(0);
        EXPECT_NEAR(v.energy, c.energy, 0.001);
        EXPECT_NEAR(v.cue, c.cue, 1e-9);
        EXPECT_NEAR(v.stepAge, c.stepAge, 1e-9);
        // At time 0 the settled flow is its base value of 37; the next test shows how it moves on
        // from there.
        EXPECT_DOUBLE_EQ(v.flow, 37);
        EXPECT_EQ(v.bloom, -1);
        EXPECT_EQ(v.flash, 0);
        EXPECT_DOUBLE_EQ(v.scale, 1);
    }
}

TEST(PointMotion, SettledLeavesATransitionAlone)
{
    PointMotion m;
    show(m, PointState::stopped(), T - 20);
    show(m, PointState::starting(1, 6), T - 2);
    show(m, PointState::starting(2, 6), T - 1, 0.3);
    // Puts a bloom, a fading hold ring and a shake in motion at the same moment, so that any field
    // settled() might disturb is away from its resting value.
    show(m, PointState::running(), T, 0, 1);

    const PointFrameValues before = m.values(T + 0.3);
    const PointFrameValues still = m.settled(T + 0.3);
    EXPECT_EQ(still.bloom, -1);
    EXPECT_EQ(still.offset, 0);
    EXPECT_DOUBLE_EQ(still.energy, 1);
    // The still picture has a flow of its own, derived from the time alone: 37 plus 0.055 per
    // second. It does not continue the animated flow.
    EXPECT_NEAR(still.flow, 37 + 0.1 * (T + 0.3) * 0.55, 1e-3);

    const PointFrameValues after = m.values(T + 0.3);
    EXPECT_EQ(after.energy, before.energy);
    EXPECT_EQ(after.bloom, before.bloom);
    EXPECT_EQ(after.scale, before.scale);
    EXPECT_EQ(after.offset, before.offset);
    EXPECT_EQ(after.hold, before.hold);
    EXPECT_EQ(after.flow, before.flow);
    EXPECT_EQ(after.stepAge, before.stepAge);
}

TEST(PointMotion, CueColourFollowsStateAndAppearance)
{
    PointMotion m;
    m.sync(PointState::needsYou(0, 1), false, 0, 0, false, T - 10);
    EXPECT_EQ(m.values(T).cueColor, PointInk::amberDark);
    // Only the appearance differs from the sync before, and the cue's colour has to follow it.
    m.sync(PointState::needsYou(0, 1), false, 0, 0, true, T);
    EXPECT_EQ(m.values(T).cueColor, PointInk::amberLight);
    m.sync(PointState::failed(0, 1), false, 0, 0, true, T + 1);
    EXPECT_EQ(m.values(T + 1).cueColor, PointInk::redLight);
    m.sync(PointState::failed(0, 1), false, 0, 0, false, T + 2);
    EXPECT_EQ(m.values(T + 2).cueColor, PointInk::redDark);
    // A cue that fades out keeps its last colour.
    m.sync(PointState::stopped(), false, 0, 0, false, T + 3);
    // The stopped state has no cue colour of its own. While the old cue is still fading, a change
    // of colour would be visible.
    EXPECT_EQ(m.values(T + 3.1).cueColor, PointInk::redDark);
}

TEST(PointMotion, PaletteFollowsTheAccent)
{
    PointMotion m;
    // A new motion already has a palette, so it can be drawn before an accent has been set.
    EXPECT_EQ(m.palette(), PointPalette(PointRGB{0.24, 0.48, 1.0}));
    m.setPalette(QColor(QStringLiteral("#2A40D6")));
    EXPECT_EQ(m.palette(), PointPalette(QColor(QStringLiteral("#2A40D6"))));
    m.setPalette(QColor(Qt::red));
    EXPECT_EQ(m.palette(), PointPalette(PointRGB{1, 0, 0}));
}

TEST(PointMotion, FrameIntervals)
{
    struct Case {
        const char* name;
        PointState state;
        double interval;
    };
    const Case cases[] = {
        {"starting(0, 1)", PointState::starting(0, 1), 1.0 / 60},
        {"starting(1, 4)", PointState::starting(1, 4), 1.0 / 30},
        {"failed(0, 1)", PointState::failed(0, 1), 1.0 / 6},
        {"needsYou(0, 1)", PointState::needsYou(0, 1), 1.0 / 6},
        {"running", PointState::running(), 0.05},
        {"stopped", PointState::stopped(), 1.0 / 6},
        {"empty", PointState::empty(), 1.0 / 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointMotion m;
        // Starts from a different state so that the next sync is a real transition; otherwise the
        // window checked below would not open.
        show(m, c.state == PointState::running() ? PointState::stopped() : PointState::running(), T - 20);
        show(m, c.state, T - 10);
        // The window lasts 4.2 s, and 4.19 is just inside it. At T, ten seconds after the change,
        // the state's own interval applies.
        EXPECT_DOUBLE_EQ(m.interval(T - 10 + 4.19), 1.0 / 60) << "within the transition window";
        EXPECT_DOUBLE_EQ(m.interval(T), c.interval);
    }
}

TEST(PointSchedule, SpacesFramesByTheIntervalAtEachDate)
{
    PointMotion m;
    show(m, PointState::stopped(), T - 20);
    show(m, PointState::running(), T); // busy until T + 4.2

    PointSchedule schedule{&m};
    auto entries = schedule.entries(T + 4.18);
    std::vector<double> dates;
    for (int i = 0; i < 4; ++i)
        dates.push_back(entries.next());
    EXPECT_DOUBLE_EQ(dates[0], T + 4.18);
    EXPECT_NEAR(dates[1] - dates[0], 1.0 / 60, 1e-6);
    EXPECT_NEAR(dates[2] - dates[1], 1.0 / 60, 1e-6);
    // Each step uses the interval at the date it leaves. The third date is about T + 4.213, past
    // the window, so the next step is 0.05; the second, about T + 4.197, was still inside.
    EXPECT_NEAR(dates[3] - dates[2], 0.05, 1e-6);

    PointMotion still;
    show(still, PointState::stopped(), T - 20);
    // The schedule is a temporary and is gone after this line, while the motion it points to has
    // to stay alive for next().
    auto idle = PointSchedule{&still}.entries(T);
    EXPECT_DOUBLE_EQ(idle.next(), T);
    EXPECT_NEAR(idle.next(), T + 1.0 / 6, 1e-6);
    EXPECT_NEAR(idle.next(), T + 2.0 / 6, 1e-6);
}

TEST(PointTime, CountsFromTheReferenceDate)
{
    EXPECT_EQ(pointTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0);
    // Milliseconds are kept as a fraction: 90 s and 500 ms give 90.5. Times before the reference
    // date are negative.
    EXPECT_EQ(pointTime(QDateTime(QDate(2001, 1, 1), QTime(0, 1, 30, 500), Qt::UTC)), 90.5);
    EXPECT_EQ(pointTime(QDateTime(QDate(2000, 12, 31), QTime(23, 59), Qt::UTC)), -60);
}

} // namespace
