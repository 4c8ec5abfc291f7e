/*
 * Tests the switch as a real widget: mouse, keys, focus and accessibility actions go in, and the
 * owner's counters, the view's ring and grabbed images show what came out. The texts are checked
 * first as plain functions of a presence, a name and the compact form. Time for holds comes from
 * the fake clock that each test shares with its switch, while window exposure and activation run
 * on real events and have to be waited for. Ring positions are therefore exact to a clock tick and
 * do not depend on the speed of the machine.
 */
#include "PointSwitch.h"
#include "PointSwitchTexts.h"
#include "PointView.h"

#include "FakeSwitchClock.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the presences by name so that tables can stay short. A name without a branch here gives a
// default presence and no error, so a new name needs its branch first. Fields that a branch leaves
// alone keep their defaults, which some expectations rely on: running sets no gridClick and is
// still clickable in the compact form.
PointSwitchPresence presence(const char* kind)
{
    PointSwitchPresence p;
    // A std::string makes the comparisons below work on the text; comparing two const char
    // pointers would compare addresses.
    const std::string k = kind;
    if (k == "stopped") {
        p.point = PointState::stopped();
        p.clickStarts = true;
        p.shortWord = "Stopped";
    } else if (k == "failed") {
        p.point = PointState::failed(0, 1);
        p.clickStarts = true;
        p.tone = PointSwitchPresence::Tone::failed;
        p.shortWord = "Did not start";
    } else if (k == "settling") {
        p.point = PointState::stopped();
        p.clickStarts = true;
        p.settling = true;
        p.shortWord = "Stopping";
    } else if (k == "running") {
        p.point = PointState::running();
        p.holdStops = true;
        p.open = true;
        p.clickOpensApp = true;
        p.shortWord = "Running";
    } else if (k == "asks") {
        p.point = PointState::needsYou(0, 1);
        p.holdStops = true;
        p.asksPerson = true;
        p.gridClick = PointSwitchPresence::GridClick::open;
        p.shortWord = "Needs you";
    } else if (k == "starting") {
        p.point = PointState::starting(0, 1);
        p.holdCancels = true;
        p.gridClick = PointSwitchPresence::GridClick::nudgeCancel;
        p.shortWord = "Starting";
    } else if (k == "connect") {
        p.point = PointState::needsYou(0, 1);
        p.connect = true;
        p.clickConnects = true;
        p.gridClick = PointSwitchPresence::GridClick::open;
        p.shortWord = "Connect";
    } else if (k == "getLive") {
        p.point = PointState::stopped();
        p.getLive = true;
        p.settling = true;
        p.gridClick = PointSwitchPresence::GridClick::none;
        p.shortWord = "Updating";
    }
    return p;
}

// The switch's callbacks hold a reference to this, so it has to outlive the switch. The tests
// declare it first, which makes it the last of the two to be destroyed.
struct Counts {
    int clicks = 0;
    int stops = 0;
    int nudges = 0;
};

std::unique_ptr<PointSwitch> makeSwitch(const PointSwitchPresence& p, Counts& counts,
                                        std::shared_ptr<FakeSwitchClock> clock, double size = 360,
                                        bool compact = false)
{
    // The clock is shared so that the test can go on moving it after the switch has been built.
    auto sw = std::make_unique<PointSwitch>(
        p, QColor(0x2A, 0x40, 0xD6), "Acme", size, compact, [&counts] { ++counts.clicks; },
        [&counts]() -> QCoro::Task<> {
            // The coroutine never suspends, so the stop has returned as soon as it was asked for.
            // The 0.4 s for which the ring stays full thus begin right at the end of the hold.
            ++counts.stops;
            co_return;
        },
        [&counts] { ++counts.nudges; }, clock);
    return sw;
}

void shownAndExposed(QWidget& widget)
{
    widget.show();
    // A fatal check leaves just this helper and not the test that called it. Waiting for exposure
    // matters because the tests go on to send input and grab pixels.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

} // namespace

TEST(PointSwitchTexts, TooltipsAndHintsInTheirOrder)
{
    struct Case {
        const char* presence;
        bool compact;
        const char* tooltip;
        const char* hint;
    };
    // The compact form changes the click part and not the hold part: asks offers just the hold at
    // full size and adds opening the company when compact. settling is a stopped point too, but
    // its texts speak of starting again. An empty tooltip does not mean an empty hint, as connect
    // and getLive show.
    const Case cases[] = {
        {"starting", false, "Hold to cancel", "Hold to cancel the start"},
        {"running", false, "Click to open · Hold to stop", "Opens in your browser. Hold to stop"},
        {"asks", false, "Hold to stop", "Hold to stop"},
        {"asks", true, "Open Acme · Hold to stop", "Opens Acme. Hold to stop"},
        {"stopped", false, "Start", "Starts the company"},
        {"settling", false, "Start again", "Starts the company again"},
        {"failed", false, "Try again", "Tries again"},
        {"connect", true, "Open Acme", "Opens Acme"},
        {"connect", false, "", "Connects this computer in your browser"},
        {"getLive", false, "", "Opens Get Live's state"},
    };
    for (const Case& c : cases) {
        const PointSwitchPresence p = presence(c.presence);
        EXPECT_EQ(PointSwitchTexts::tooltip(p, "Acme", c.compact), QString::fromUtf8(c.tooltip))
            << c.presence << c.compact;
        EXPECT_EQ(PointSwitchTexts::hint(p, "Acme", c.compact), QString::fromUtf8(c.hint))
            << c.presence << c.compact;
    }
    PointSwitchPresence retry = presence("connect");
    // connect is cleared first, so that the hint has to come from the flag under test while the
    // other fields stay the same.
    retry.connect = false;
    retry.retriesConnect = true;
    EXPECT_EQ(PointSwitchTexts::hint(retry, "Acme", false), "Tries to connect again");
    PointSwitchPresence browser = presence("connect");
    browser.connect = false;
    browser.openBrowser = true;
    EXPECT_EQ(PointSwitchTexts::hint(browser, "Acme", false), "Opens the request in your browser");

    EXPECT_EQ(PointSwitchTexts::label(presence("running"), "Acme"), "Acme is running");
    // Running has a sentence of its own; a stopped point joins the name and the presence's short
    // word.
    EXPECT_EQ(PointSwitchTexts::label(presence("stopped"), "Acme"), "Acme, Stopped");
}

TEST(PointSwitchTexts, WhatAClickWouldDo)
{
    EXPECT_TRUE(PointSwitchTexts::clickable(presence("stopped"), false));
    EXPECT_TRUE(PointSwitchTexts::clickable(presence("running"), true));
    // A press on a starting point nudges it, which does not count as a click that acts, so no
    // pointing hand is offered there.
    EXPECT_FALSE(PointSwitchTexts::clickable(presence("starting"), false));
    EXPECT_TRUE(PointSwitchTexts::clickable(presence("connect"), false));
    EXPECT_TRUE(PointSwitchTexts::clickable(presence("getLive"), false));
    // The grid asks its own click rule instead.
    EXPECT_FALSE(PointSwitchTexts::clickable(presence("getLive"), true));
    // asks carries no click flag, so at full size it is not clickable; in the compact form its
    // gridClick of open decides.
    EXPECT_TRUE(PointSwitchTexts::clickable(presence("asks"), true));
    EXPECT_FALSE(PointSwitchTexts::clickable(presence("asks"), false));
}

TEST(PointSwitch, APointerHeldOnARunningPointAwaitsTheStopOnce)
{
    auto clock = std::make_shared<FakeSwitchClock>();
    Counts counts;
    auto sw = makeSwitch(presence("running"), counts, clock);
    shownAndExposed(*sw);
    // The middle of a switch of 360, well inside the round hit area.
    const QPoint centre(180, 180);
    QTest::mousePress(sw.get(), Qt::LeftButton, {}, centre);
    clock->advanceBy(0.56);
    // Halfway through the fill, as (0.56 - 0.12) / 0.88 = 0.5. The value is read from the view, so
    // this also proves that the logic's ring reaches what is drawn.
    EXPECT_NEAR(sw->view()->hold(), 0.5, 0.02) << "the point shows the ring filling";
    clock->advanceBy(0.5);
    EXPECT_EQ(counts.stops, 1);
    QTest::mouseRelease(sw.get(), Qt::LeftButton, {}, centre);
    // A release is reported on the clock's next turn. Turning it here makes the zero clicks below
    // mean something.
    clock->turn();
    EXPECT_EQ(counts.clicks, 0);
    EXPECT_EQ(counts.stops, 1);

    // A short press is a click; one outside the round hit area is nothing.
    clock->advanceBy(1);
    // The second that has just passed is longer than the 0.4 s after a stop in which presses are
    // ignored; without it this press would be dropped.
    QTest::mousePress(sw.get(), Qt::LeftButton, {}, centre);
    clock->advanceBy(0.2);
    QTest::mouseRelease(sw.get(), Qt::LeftButton, {}, centre);
    clock->turn();
    EXPECT_EQ(counts.clicks, 1);
    // This lies inside the widget's square but about 170 from its centre (120 across and 120
    // down), so a press here has to be ignored.
    QTest::mousePress(sw.get(), Qt::LeftButton, {}, QPoint(60, 60));
    QTest::mouseRelease(sw.get(), Qt::LeftButton, {}, QPoint(60, 60));
    clock->turn();
    EXPECT_EQ(counts.clicks, 1);
    // 107 from the centre hits and 109 misses, which puts the edge of the hit area near 108, or
    // 0.3 of the size.
    EXPECT_TRUE(sw->hits(QPointF(180, 180 - 107)));
    EXPECT_FALSE(sw->hits(QPointF(180, 180 - 109)));
}

TEST(PointSwitch, SpaceAndReturnNudgeAStartingPointAndClickAStoppedOne)
{
    auto clock = std::make_shared<FakeSwitchClock>();
    Counts counts;
    auto sw = makeSwitch(presence("starting"), counts, clock);
    shownAndExposed(*sw);
    // Keys act when they arrive, with neither a hold nor a turn of the clock. The switch needs to
    // be on screen first so that it can take key input.
    QTest::keyClick(sw.get(), Qt::Key_Space);
    QTest::keyClick(sw.get(), Qt::Key_Return);
    EXPECT_EQ(counts.nudges, 2);
    EXPECT_EQ(counts.clicks, 0);
    EXPECT_EQ(sw->view()->nudge(), 2) << "each nudge shakes the point";

    // The presence is read at the time of the key, so the same key now clicks instead of nudging.
    sw->setPresence(presence("stopped"));
    QTest::keyClick(sw.get(), Qt::Key_Space);
    EXPECT_EQ(counts.clicks, 1);
}

TEST(PointSwitch, TooltipAndAccessibilityFollowThePresence)
{
    auto clock = std::make_shared<FakeSwitchClock>();
    Counts counts;
    auto sw = makeSwitch(presence("running"), counts, clock);
    EXPECT_EQ(sw->toolTip(), QString::fromUtf8("Click to open · Hold to stop"));
    // The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(sw.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Name), "Acme is running");
    EXPECT_EQ(element->text(QAccessible::Description), "Opens in your browser. Hold to stop");
    // The view inside the switch must not appear as an element of its own, or a screen reader
    // would find two things where there is one button.
    EXPECT_EQ(element->childCount(), 0);
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains("Stop"));

    actions->doAction("Stop");
    EXPECT_EQ(counts.stops, 1);
    // The clock has not moved since the stop, so its 0.4 s are not over. Pointer presses would be
    // ignored now, but the press action still gets through.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(counts.clicks, 1);

    sw->setPresence(presence("starting"));
    EXPECT_EQ(sw->toolTip(), "Hold to cancel");
    // The interface fetched earlier is used again after the change: its action names are worked
    // out from the current presence, so Stop has become Cancel.
    EXPECT_TRUE(actions->actionNames().contains("Cancel"));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(counts.nudges, 1);

    // On a point that holds nothing the named action does nothing.
    sw->setPresence(presence("stopped"));
    actions->doAction("Stop");
    EXPECT_EQ(counts.stops, 1);
}

TEST(PointSwitch, HoverShowsTheCursorAndGlowOnlyWhereAClickActs)
{
    auto clock = std::make_shared<FakeSwitchClock>();
    Counts counts;
    auto sw = makeSwitch(presence("stopped"), counts, clock);
    shownAndExposed(*sw);
    // Taken before the pointer arrives, as the baseline for the glow. The pixel compared later
    // lies 30 above the centre.
    const QImage plain = sw->grab().toImage();
    QTest::mouseMove(sw.get(), QPoint(180, 180));
    EXPECT_TRUE(sw->hovering());
    EXPECT_TRUE(sw->cursorPushed());
    EXPECT_EQ(sw->cursor().shape(), Qt::PointingHandCursor);
    const QImage lit = sw->grab().toImage();
    EXPECT_NE(lit.pixel(180, 150), plain.pixel(180, 150)) << "the hover glow shows";

    // Losing clickability pops the cursor once.
    sw->setPresence(presence("starting"));
    // The pointer has not moved since the presence changed, so the cursor has to be given back by
    // setPresence itself and not by the next mouse event.
    EXPECT_FALSE(sw->cursorPushed());
    EXPECT_NE(sw->cursor().shape(), Qt::PointingHandCursor);
    // A different position makes this a real move; on a point that cannot be clicked it must not
    // push the cursor again.
    QTest::mouseMove(sw.get(), QPoint(181, 181));
    EXPECT_FALSE(sw->cursorPushed());

    // The compact form never glows.
    sw->hide();
    Counts other;
    auto compact = makeSwitch(presence("stopped"), other, clock, 132, true);
    shownAndExposed(*compact);
    const QImage before = compact->grab().toImage();
    QTest::mouseMove(compact.get(), QPoint(66, 66));
    // The cursor check proves that the hover arrived. Without it, the unchanged image could just
    // as well mean that the move was missed.
    EXPECT_TRUE(compact->cursorPushed());
    EXPECT_EQ(compact->grab().toImage(), before);
}

TEST(PointSwitch, FocusShowsItsOwnRing)
{
    auto clock = std::make_shared<FakeSwitchClock>();
    Counts counts;
    auto sw = makeSwitch(presence("stopped"), counts, clock);
    shownAndExposed(*sw);
    // The switch takes focus from the Tab key and not from a mouse click, so a click does not
    // bring up the focus ring.
    EXPECT_EQ(sw->focusPolicy(), Qt::TabFocus);
    // Showing a window can hand focus to its widget, so it is dropped first. Otherwise the first
    // image might already contain the ring.
    sw->clearFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(sw->hasFocus());
    const QImage unfocused = sw->grab().toImage();
    sw->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(sw->hasFocus());
    const QImage focused = sw->grab().toImage();
    // The ring lies 0.17 of the size in from the square's edge.
    const int top = int(0.17 * 360) + 1;
    // 0.17 * 360 is 61.2, so top is 62, a row that the ring covers. Four rows further out, at 58,
    // nothing may change, which keeps the ring from growing past its place.
    EXPECT_NE(focused.pixel(180, top), unfocused.pixel(180, top))
        << std::hex << focused.pixel(180, top) << " " << unfocused.pixel(180, top);
    EXPECT_EQ(focused.pixel(180, top - 4), unfocused.pixel(180, top - 4));
}

TEST(PointSwitch, GoingAwayAbandonsThePress)
{
    auto clock = std::make_shared<FakeSwitchClock>();
    Counts counts;
    auto sw = makeSwitch(presence("running"), counts, clock);
    shownAndExposed(*sw);
    QTest::mousePress(sw.get(), Qt::LeftButton, {}, QPoint(180, 180));
    clock->advanceBy(0.5);
    // Hiding abandons the hold at 0.5 s, and the ring is empty at once instead of easing back. One
    // more second would have carried the hold past its end, so the zero stops prove that it was
    // given up.
    sw->hide();
    EXPECT_EQ(sw->view()->hold(), 0);
    clock->advanceBy(1);
    EXPECT_EQ(counts.stops, 0);
}

TEST(PointSwitch, MinimizingTheWindowIsNotGoingAway)
{
    auto clock = std::make_shared<FakeSwitchClock>();
    Counts counts;
    auto sw = makeSwitch(presence("running"), counts, clock);
    shownAndExposed(*sw);
    // Starts a stop without a pointer. The coroutine returns immediately, but the fake clock
    // stands still from here on, so the 0.4 s never run out and the switch stays in its stopping
    // state for the rest of the test.
    sw->accessibilityHoldAction();
    ASSERT_EQ(counts.stops, 1);
    ASSERT_TRUE(sw->logic().stopping());

    // The stop keeps running while the window is minimized: its ring stays full and new
    // presses stay ignored until it has settled.
    sw->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    // Minimizing also takes the window off the screen, so the switch has to tell it apart from
    // being hidden. Treating both alike would empty the ring and accept new holds while a stop is
    // under way.
    EXPECT_TRUE(sw->logic().stopping());
    EXPECT_EQ(sw->view()->hold(), 1);
    sw->setWindowState(Qt::WindowNoState);
    sw->show();
    QCoreApplication::processEvents();
    // Had minimizing reset the logic, this call would count a second stop.
    sw->accessibilityHoldAction();
    EXPECT_EQ(counts.stops, 1);

    // Really going away abandons it.
    sw->hide();
    EXPECT_FALSE(sw->logic().stopping());
    EXPECT_EQ(sw->view()->hold(), 0);
}

TEST(PointSwitch, APressWhoseReleaseWentElsewhereIsAbandonedAtTheNextMove)
{
    auto clock = std::make_shared<FakeSwitchClock>();
    Counts counts;
    auto sw = makeSwitch(presence("running"), counts, clock);
    shownAndExposed(*sw);
    QTest::mousePress(sw.get(), Qt::LeftButton, {}, QPoint(180, 180));
    clock->advanceBy(0.2);
    // The button is up again, but the release never reached the switch.
    QMouseEvent move(QEvent::MouseMove, QPointF(182, 182), sw->mapToGlobal(QPointF(182, 182)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The event is built by hand with no buttons down, which is how the switch can tell that the
    // press ended elsewhere. sendEvent delivers it before returning, so an event on the stack is
    // fine and can be sent again below.
    QCoreApplication::sendEvent(sw.get(), &move);
    clock->advanceBy(1.5);
    EXPECT_EQ(counts.stops, 0) << "nobody is holding the point";
    EXPECT_EQ(sw->view()->hold(), 0);
    // Hovering on starts no new press either.
    QCoreApplication::sendEvent(sw.get(), &move);
    // After a focus loss, movement may begin a press again; without a button down it must not.
    // Waiting past 1.0 s would expose a hold that had started by mistake.
    clock->advanceBy(1.5);
    EXPECT_EQ(counts.stops + counts.clicks, 0);
}

TEST(PointSwitch, AClickThatBringsItsWindowForwardIsStillAClick)
{
    auto clock = std::make_shared<FakeSwitchClock>();
    Counts counts;
    QWidget other;
    other.resize(100, 100);
    shownAndExposed(other);
    auto sw = makeSwitch(presence("running"), counts, clock);
    shownAndExposed(*sw);
    // The switch's window has to be in the background first, or the press below would not change
    // which window is active.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    // The press lands first; the window it lands in takes the focus after it.
    QTest::mousePress(sw.get(), Qt::LeftButton, {}, QPoint(180, 180));
    // Gaining focus in the middle of a press must leave it alone. If the change of activation
    // alone abandoned it, the first click on a background window would be lost.
    sw->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sw.get()));
    clock->advanceBy(0.2);
    QTest::mouseRelease(sw.get(), Qt::LeftButton, {}, QPoint(180, 180));
    clock->turn();
    EXPECT_EQ(counts.clicks, 1);

    // Another window taking the focus during a press still abandons it.
    QTest::mousePress(sw.get(), Qt::LeftButton, {}, QPoint(180, 180));
    clock->advanceBy(0.5);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // At 0.5 s the ring was partly filled, so 0 shows that losing the focus emptied it. The
    // release that follows belongs to an abandoned press and adds no click.
    EXPECT_EQ(sw->view()->hold(), 0);
    clock->advanceBy(1);
    QTest::mouseRelease(sw.get(), Qt::LeftButton, {}, QPoint(180, 180));
    clock->turn();
    EXPECT_EQ(counts.clicks, 1);
    EXPECT_EQ(counts.stops, 0);
}

TEST(PointSwitch, ASmallPointsRingEasesBackAfterAReleaseAndDrainsAfterAStop)
{
    auto clock = std::make_shared<FakeSwitchClock>();
    Counts counts;
    auto sw = makeSwitch(presence("running"), counts, clock, 132, true);
    shownAndExposed(*sw);
    const QPoint centre(66, 66);
    // Grabs the inner view alone, so the images compare the point and its ring.
    const auto shot = [&] { return sw->view()->grab().toImage(); };
    const QImage atRest = shot();

    // Released after 0.6 s: no click, and the ring eases back over 0.25 s instead of vanishing.
    QTest::mousePress(sw.get(), Qt::LeftButton, {}, centre);
    clock->advanceBy(0.6);
    const double held = sw->view()->hold();
    // At 0.6 s the fill is (0.6 - 0.12) / 0.88, about 0.55. The value has to be well above 0, or
    // the easing checks that follow would prove nothing.
    ASSERT_GT(held, 0.4);
    QTest::mouseRelease(sw.get(), Qt::LeftButton, {}, centre);
    clock->advanceBy(0.05);
    EXPECT_GT(sw->view()->hold(), 0.1) << "the ring snapped to empty";
    EXPECT_LT(sw->view()->hold(), held);
    EXPECT_NE(shot(), atRest) << "the point drew no ring while easing back";
    clock->advanceBy(0.15);
    // 0.2 s after the release, still within the 0.25 s of easing; the next step reaches 0.3 s,
    // where the ring has to be exactly empty.
    EXPECT_GT(sw->view()->hold(), 0);
    clock->advanceBy(0.1);
    EXPECT_EQ(sw->view()->hold(), 0);
    EXPECT_EQ(counts.clicks, 0);

    // Held to the end: the stop is awaited, the full ring stays 0.4 s, then drains over 0.3 s.
    clock->advanceBy(1);
    // The extra second makes sure that nothing of the first ring is left when this hold begins.
    QTest::mousePress(sw.get(), Qt::LeftButton, {}, centre);
    clock->advanceBy(1.05);
    ASSERT_EQ(counts.stops, 1);
    QTest::mouseRelease(sw.get(), Qt::LeftButton, {}, centre);
    // The hold completed within a tick of 1.0 s.
    clock->advanceBy(0.3);
    // Counted from the press, the ring is full at about 1.0 s, starts to drain at about 1.4 s and
    // is empty at about 1.7 s. The checks fall at 1.35 s (full), 1.5 s and 1.65 s (draining) and
    // 1.85 s (empty), with room for one clock tick on either side.
    EXPECT_EQ(sw->view()->hold(), 1);
    clock->advanceBy(0.15);
    EXPECT_GT(sw->view()->hold(), 0.2) << "the drain snapped to empty";
    EXPECT_LT(sw->view()->hold(), 1);
    clock->advanceBy(0.15);
    EXPECT_GT(sw->view()->hold(), 0);
    clock->advanceBy(0.2);
    EXPECT_EQ(sw->view()->hold(), 0);
    // The last image has to equal the first, so an ended hold leaves no trace in the drawing.
    EXPECT_EQ(shot(), atRest);
}
