/*
 * Drives the press and hold rules without a window, on a fake clock that the tests move by hand. A
 * Rig feeds presses into the logic and counts the clicks, nudges and stops that come back; a stop
 * stays unfinished until the test calls finishStop. What a press reports depends on the presence
 * and on its length, and a release is reported on the clock's next turn, so tests have to turn or
 * advance the clock before they check the counters.
 */
#include "PointSwitchLogic.h"

#include "FakeSwitchClock.h"

#include <gtest/gtest.h>

namespace {

PointSwitchPresence stoppedPresence()
{
    PointSwitchPresence p;
    p.point = PointState::stopped();
    p.clickStarts = true;
    p.shortWord = "Stopped";
    return p;
}

PointSwitchPresence runningPresence()
{
    PointSwitchPresence p;
    p.point = PointState::running();
    p.holdStops = true;
    p.open = true;
    p.clickOpensApp = true;
    p.shortWord = "Running";
    return p;
}

PointSwitchPresence startingPresence()
{
    PointSwitchPresence p;
    p.point = PointState::starting(0, 1);
    p.holdCancels = true;
    p.shortWord = "Starting";
    return p;
}

// The switch's rules with an owner that counts what it hears and holds each stop open until
// the test lets it finish.
struct Rig {
    // The clock comes before the logic because the logic is constructed with a reference to it and
    // is destroyed first. The callbacks capture this, so a Rig has to stay where it was built.
    FakeSwitchClock clock;
    int clicks = 0;
    int nudgesHeard = 0;
    int stops = 0;
    std::function<void()> finishStop;
    PointSwitchLogic logic{clock,
                           {[this] { ++clicks; },
                            [this](std::function<void()> done) {
                                ++stops;
                                // The callback is kept and not called, which leaves the stop
                                // running. finishStop is empty until a stop was heard, and calling
                                // an empty std::function throws, so tests check the stop count
                                // first.
                                finishStop = std::move(done);
                            },
                            [this] { ++nudgesHeard; }}};

    explicit Rig(const PointSwitchPresence& presence) { logic.setPresence(presence); }

    void press() { logic.pressChanged(); }
    void release()
    {
        // The turn carries out what the release put off; without it the counters would still show
        // the state before the release.
        logic.pressReleased();
        clock.turn();
    }
    void pressFor(double seconds)
    {
        press();
        clock.advanceBy(seconds);
        release();
    }
};

enum class Heard { click, nudge, nothing, stop };

Heard heard(const Rig& rig)
{
    // The order matters just when several counters are set, and the table test rules that out by
    // checking that their sum is at most 1.
    if (rig.stops > 0)
        return Heard::stop;
    if (rig.clicks > 0)
        return Heard::click;
    if (rig.nudgesHeard > 0)
        return Heard::nudge;
    return Heard::nothing;
}

} // namespace

TEST(PointSwitchLogic, WhatOnePressReportsByPresenceAndLength)
{
    struct Case {
        const char* name;
        PointSwitchPresence presence;
        double seconds;
        Heard expected;
    };
    // 1.05 s: the ring has filled (at 1.0 s, on the first tick after it).
    const Case cases[] = {
        {"stopped 0.34", stoppedPresence(), 0.34, Heard::click},
        {"stopped 0.5", stoppedPresence(), 0.5, Heard::click},
        {"stopped 1.05", stoppedPresence(), 1.05, Heard::click},
        {"running 0.34", runningPresence(), 0.34, Heard::click},
        {"running 0.5", runningPresence(), 0.5, Heard::nothing},
        {"running 1.05", runningPresence(), 1.05, Heard::stop},
        {"starting 0.34", startingPresence(), 0.34, Heard::nudge},
        {"starting 0.5", startingPresence(), 0.5, Heard::nothing},
        {"starting 1.05", startingPresence(), 1.05, Heard::stop},
    };
    for (const Case& c : cases) {
        // A fresh rig per row keeps the counters and the ring of one press out of the next. Where
        // a hold acts, a press has three outcomes by length: at 0.34 s it is a click or nudge, at
        // 0.5 s it is given up and reports nothing, and at 1.05 s it has stopped. Where nothing
        // holds, length does not matter.
        Rig rig(c.presence);
        rig.pressFor(c.seconds);
        EXPECT_EQ(heard(rig), c.expected) << c.name;
        EXPECT_LE(rig.clicks + rig.nudgesHeard + rig.stops, 1) << c.name;
        if (c.expected == Heard::nudge) {
            EXPECT_EQ(rig.logic.nudges(), 1) << c.name;
        }
        if (c.expected == Heard::nothing) {
            // The logic's own value is back at 0 right after the release; the gradual easing is
            // seen in the widget's view.
            EXPECT_EQ(rig.logic.hold(), 0) << c.name << ": the ring eases back";
        }
    }
}

TEST(PointSwitchLogic, TheRingFillsAfterADelayAndIsFullAtOneSecond)
{
    Rig rig(runningPresence());
    rig.press();
    rig.clock.advanceBy(0.11);
    EXPECT_EQ(rig.logic.hold(), 0);
    // advanceTo takes absolute time and the clock starts at 100, so this is 0.56 s after the
    // press. The values fit an even fill from 0.12 s to 1.0 s: (0.56 - 0.12) / 0.88 = 0.5.
    rig.clock.advanceTo(100.56);
    EXPECT_NEAR(rig.logic.hold(), 0.5, 0.02);
    EXPECT_EQ(rig.stops, 0);
    rig.clock.advanceTo(101.02);
    EXPECT_EQ(rig.logic.hold(), 1);
    EXPECT_EQ(rig.stops, 1);
    EXPECT_TRUE(rig.logic.stopping());

    // Its stop is awaited once; the release of the same press reports nothing.
    rig.release();
    EXPECT_EQ(rig.clicks, 0);
    EXPECT_EQ(rig.stops, 1);
    // The ring stays full until the stop has returned and 0.4 s have passed.
    rig.clock.advanceBy(2);
    EXPECT_EQ(rig.logic.hold(), 1);
    rig.finishStop();
    // The wait counts from the return of the stop and not from the full ring: 0.39 s is still
    // inside the 0.4 s, and 0.02 s more is past it.
    rig.clock.advanceBy(0.39);
    EXPECT_TRUE(rig.logic.stopping());
    rig.clock.advanceBy(0.02);
    EXPECT_FALSE(rig.logic.stopping());
    EXPECT_EQ(rig.logic.hold(), 0);
}

TEST(PointSwitchLogic, NewPressesAreIgnoredWhileAStopRuns)
{
    Rig rig(runningPresence());
    rig.pressFor(1.05);
    ASSERT_EQ(rig.stops, 1);
    // One press short enough for a click and one long enough for a stop are both dropped, because
    // finishStop has not been called yet.
    rig.pressFor(0.1);
    rig.pressFor(1.2);
    EXPECT_EQ(rig.clicks, 0);
    EXPECT_EQ(rig.stops, 1);
    rig.finishStop();
    rig.clock.advanceBy(0.5);
    rig.pressFor(0.1);
    EXPECT_EQ(rig.clicks, 1) << "presses work again once the stop has settled";
}

TEST(PointSwitchLogic, APresenceThatStopsHoldingDropsTheRingAndSpendsThePress)
{
    for (const PointSwitchPresence& holding : {runningPresence(), startingPresence()}) {
        Rig rig(holding);
        rig.press();
        rig.clock.advanceBy(0.5);
        ASSERT_GT(rig.logic.hold(), 0.3);
        // The store recorded a stop: nothing holds any more.
        PointSwitchPresence settling = stoppedPresence();
        settling.settling = true;
        rig.logic.setPresence(settling);
        // The ring empties within setPresence itself, with no clock time passing. The following
        // second would have taken the press past 1.0 s, so the zero stops show that the hold was
        // really called off.
        EXPECT_EQ(rig.logic.hold(), 0);
        rig.clock.advanceBy(1);
        EXPECT_EQ(rig.stops, 0);
        rig.logic.pressChanged(); // the same pointer moves: starts nothing
        rig.release();
        EXPECT_EQ(rig.clicks + rig.nudgesHeard + rig.stops, 0);
        // Just the old press was spent. A new one after the release is judged by the new presence,
        // which starts on a click.
        rig.pressFor(0.1);
        EXPECT_EQ(rig.clicks, 1);
    }
}

TEST(PointSwitchLogic, AResetDuringTheStopLeavesTheRingEmpty)
{
    Rig rig(runningPresence());
    rig.press();
    rig.clock.advanceBy(1.05);
    ASSERT_EQ(rig.stops, 1);
    // The stop makes the presence stop holding: the ring drops at once.
    rig.logic.setPresence(stoppedPresence());
    EXPECT_EQ(rig.logic.hold(), 0);
    EXPECT_FALSE(rig.logic.stopping());
    rig.release();
    EXPECT_EQ(rig.clicks, 0);
    // The stop returns after the logic has already let go of it. Its late completion must neither
    // refill the ring nor start another wait.
    rig.finishStop();
    rig.clock.advanceBy(0.5);
    EXPECT_EQ(rig.logic.hold(), 0);
}

TEST(PointSwitchLogic, LosingTheWindowsFocusAbandonsThePressButDoesNotSpendIt)
{
    Rig rig(runningPresence());
    rig.press();
    rig.clock.advanceBy(0.3);
    rig.logic.windowResignedKey();
    EXPECT_EQ(rig.logic.hold(), 0);
    // The press is forgotten but not spent, so unlike a press cut off by a new presence it can
    // begin again with the next movement.
    EXPECT_FALSE(rig.logic.pressed());
    rig.clock.advanceBy(1);
    EXPECT_EQ(rig.stops, 0);
    // A release without further movement reports nothing.
    rig.release();
    EXPECT_EQ(rig.clicks, 0);

    // Movement of the same press after the focus loss starts a new press.
    Rig again(runningPresence());
    again.press();
    again.clock.advanceBy(0.3);
    again.logic.windowResignedKey();
    again.clock.advanceBy(0.2);
    // The length counts from this movement. Release comes 0.1 s later and is a click; counted from
    // the first press it would be 0.6 s, which is too long for a click and too short for a stop.
    again.logic.pressChanged();
    again.clock.advanceBy(0.1);
    again.release();
    EXPECT_EQ(again.clicks, 1);
}

TEST(PointSwitchLogic, KeysAndTheDefaultActionNudgeAStartingPointAndClickTheRest)
{
    Rig starting(startingPresence());
    // Activation has no length, so it reports at once and needs no turn of the clock.
    starting.logic.activate();
    starting.logic.activate();
    EXPECT_EQ(starting.nudgesHeard, 2);
    EXPECT_EQ(starting.logic.nudges(), 2);
    EXPECT_EQ(starting.clicks, 0);
    EXPECT_EQ(starting.logic.hold(), 0) << "a key never starts a hold";

    Rig running(runningPresence());
    running.logic.activate();
    EXPECT_EQ(running.clicks, 1);
    EXPECT_EQ(running.stops, 0);
}

TEST(PointSwitchLogic, TheNamedActionCompletesAHoldOnlyWhereOneActs)
{
    Rig stopped(stoppedPresence());
    stopped.logic.holdAction();
    EXPECT_EQ(stopped.stops, 0);
    EXPECT_EQ(stopped.logic.hold(), 0);

    Rig running(runningPresence());
    // The action fills the ring and asks for the stop in one go, without the delay or the second
    // of holding. It leaves spent() false, because a spent mark with no pointer down would swallow
    // the next real press.
    running.logic.holdAction();
    EXPECT_EQ(running.stops, 1);
    EXPECT_EQ(running.logic.hold(), 1);
    EXPECT_FALSE(running.logic.spent()) << "no pointer was down";
    running.logic.holdAction();
    EXPECT_EQ(running.stops, 1) << "not again while the stop runs";
    running.finishStop();
    running.clock.advanceBy(0.5);
    // A later pointer press works normally.
    running.pressFor(0.2);
    EXPECT_EQ(running.clicks, 1);
}

TEST(PointSwitchLogic, APressTheSystemTakesAwayIsAbandonedOnTheNextTurn)
{
    Rig rig(runningPresence());
    rig.press();
    rig.clock.advanceBy(0.4);
    rig.logic.pressCancelled();
    // pressing() falls at once, while the rest of the press is cleared on the next turn of the
    // clock. The second that follows would have completed the hold had it still been running.
    EXPECT_FALSE(rig.logic.pressing());
    rig.clock.turn();
    EXPECT_FALSE(rig.logic.pressed());
    EXPECT_EQ(rig.logic.hold(), 0);
    rig.clock.advanceBy(1);
    EXPECT_EQ(rig.stops + rig.clicks, 0);
}
