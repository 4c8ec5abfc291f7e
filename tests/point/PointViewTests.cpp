#include "PointView.h"

#include "PointReduceMotion.h"
#include "PointTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

void settle(int ms = 30)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until `done` holds, for at most `ms`.
template <typename F>
bool settleUntil(F done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A view on screen, as a window of its own.
std::unique_ptr<PointView> shown(const PointState& state, double size)
{
    auto view = std::make_unique<PointView>(state, QColor(0x2A, 0x40, 0xD6), size);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    return view;
}

struct ReduceMotion {
    explicit ReduceMotion(bool on) { PointReduceMotion::instance().setOn(on); }
    ~ReduceMotion() { PointReduceMotion::instance().setOn(false); }
};

} // namespace

TEST(PointView, TheBigOrbAbove140PointsTheSmallPointUpTo140)
{
    for (auto [size, big] : {std::pair{360.0, true}, {141.0, true}, {140.0, false}, {132.0, false},
                             {36.0, false}, {28.0, false}}) {
        PointView view(PointState::stopped(), QColor(0x2A, 0x40, 0xD6), size);
        EXPECT_EQ(view.big(), big) << size;
        EXPECT_EQ(view.width(), int(std::ceil(size)));
    }
}

TEST(PointView, OnlyACountedStartAnimatesASmallPointOfSixtyPointsOrMore)
{
    struct Case {
        PointState state;
        double size;
        bool animates;
    };
    for (const Case& c : {Case{PointState::starting(1, 4), 59, false},
                          Case{PointState::starting(1, 4), 60, true},
                          Case{PointState::starting(1, 4), 132, true},
                          Case{PointState::starting(0, 1), 132, false},
                          Case{PointState::running(), 132, false}}) {
        auto view = shown(c.state, c.size);
        EXPECT_EQ(view->animating(), c.animates) << c.state.text() << " at " << c.size;
    }
}

TEST(PointView, TheOrbFollowsItsMotionsScheduleNotAFixedTimer)
{
    // The frame times the view shows, until it has shown `count` or the time is up.
    const auto frames = [](PointView& view, std::size_t count, int ms) {
        std::set<double> times;
        QElapsedTimer timer;
        timer.start();
        while (times.size() < count && timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            times.insert(view.frameTime());
        }
        return std::vector<double>(times.begin(), times.end());
    };

    // A point shown running from the start has no transition: one frame every 0.05 s.
    auto view = shown(PointState::running(), 360);
    ASSERT_TRUE(view->animating());
    std::vector<double> ordered = frames(*view, 8, 5000);
    ASSERT_GE(ordered.size(), 4u);
    // Every frame lies on the schedule's grid (a busy machine may skip one, never shift one).
    for (std::size_t i = 2; i < ordered.size(); ++i)
        EXPECT_NEAR(std::remainder(ordered[i] - ordered[i - 1], 0.05), 0, 1e-5);

    // A transition raises the rate to 60 frames a second for a while (some seconds, so these
    // frames all fall in it).
    view->setState(PointState::starting(0, 1));
    ordered = frames(*view, 12, 2000);
    ASSERT_GE(ordered.size(), 4u);
    int single = 0;
    for (std::size_t i = 2; i < ordered.size(); ++i) {
        EXPECT_NEAR(std::remainder(ordered[i] - ordered[i - 1], 1.0 / 60), 0, 1e-5);
        single += std::lround((ordered[i] - ordered[i - 1]) * 60) == 1 ? 1 : 0;
    }
    // Frames 1/60 s apart, which no slower timer gives; a loaded machine skips some of them.
    EXPECT_GT(single, 0) << "no two frames came 1/60 s apart";
}

TEST(PointView, AHiddenOrMinimizedWindowStopsTheAnimationAndShowingItResumes)
{
    auto view = shown(PointState::starting(0, 1), 360);
    ASSERT_TRUE(view->animating());
    view->hide();
    settle();
    EXPECT_FALSE(view->animating());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    EXPECT_TRUE(view->animating());

    view->setWindowState(Qt::WindowMinimized);
    settle();
    EXPECT_FALSE(view->animating());
    view->setWindowState(Qt::WindowNoState);
    view->show();
    settle();
    EXPECT_TRUE(view->animating());

    // The animated small point stops too.
    auto mini = shown(PointState::starting(1, 4), 132);
    ASSERT_TRUE(mini->animating());
    mini->hide();
    settle();
    EXPECT_FALSE(mini->animating());
}

TEST(PointView, ReducedMotionHoldsStillFramesKeyedByState)
{
    ReduceMotion reduce(true);
    auto view = shown(PointState::stopped(), 360);
    EXPECT_FALSE(view->animating());
    EXPECT_EQ(view->stillKey(), "stopped|false|false");
    view->setState(PointState::starting(0, 1));
    view->setHold(0.6);
    EXPECT_EQ(view->stillKey(), "starting(0, 1)|false|true");
    EXPECT_FALSE(view->animating());
    // The small point's band holds still as well.
    auto mini = shown(PointState::starting(1, 4), 132);
    EXPECT_FALSE(mini->animating());
}

TEST(PointView, ReducedMotionCrossFadesFromOneStillToTheNext)
{
    ReduceMotion reduce(true);
    const int c = 180;
    // A view that starts running shows the running still without a fade.
    const QRgb a = shown(PointState::running(), 360)->grab().toImage().pixel(c, c);
    auto view = shown(PointState::stopped(), 360);
    const QRgb b = view->grab().toImage().pixel(c, c);
    ASSERT_NE(qBlue(a), qBlue(b));
    view->setState(PointState::running());
    // Every frame until the fade reaches the running still lies between the two stills in each
    // channel (give or take rounding), and some frame lies strictly between them.
    const auto within = [](int from, int to, int v, int slack) {
        return std::min(from, to) - slack <= v && v <= std::max(from, to) + slack;
    };
    QElapsedTimer watchdog;
    watchdog.start();
    int between = 0;
    for (QRgb d = b; d != a; settle(5)) {
        ASSERT_LT(watchdog.elapsed(), 10000) << "the fade never reached the running still";
        d = view->grab().toImage().pixel(c, c);
        for (int shift : {16, 8, 0}) // red, green, blue
            ASSERT_TRUE(within((b >> shift) & 0xff, (a >> shift) & 0xff, (d >> shift) & 0xff, 1))
                << qRed(b) << "," << qGreen(b) << "," << qBlue(b) << " → " << qRed(d) << "," << qGreen(d) << ","
                << qBlue(d) << " → " << qRed(a) << "," << qGreen(a) << "," << qBlue(a);
        between += within(qBlue(b), qBlue(a), qBlue(d), -1) ? 1 : 0;
    }
    EXPECT_GT(between, 0) << "no frame showed the fade halfway";
}

TEST(PointView, AHiddenOrbHoldsTheFrameOfTheMomentItWasHidden)
{
    auto view = shown(PointState::stopped(), 360);
    const QPoint c(180, 200);
    auto blue = [&] {
        QImage shot(view->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        view->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        return qBlue(shot.pixel(c));
    };
    const int stopped = blue();
    // Coming alive takes a few seconds, the blue here rising all the way; by the time the window
    // goes away it is well on its way.
    view->setState(PointState::running());
    settle(1500);
    const int live = blue();
    view->hide();
    ASSERT_TRUE(settleUntil([&] { return !view->animating(); })) << "the hidden orb went on animating";
    const int hidden = blue();
    settle(200);
    EXPECT_EQ(blue(), hidden) << "the hidden orb moved on";
    // Shown again, it carries on from where coming alive has got to by now.
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(settleUntil([&] { return view->animating(); }));
    const int later = blue();
    ASSERT_GT(live, stopped + 20);
    // A loaded machine can stall between any two steps (and the last frame shown can lag the
    // clock), so the moment the orb went out of sight is only known to lie between the frame
    // shown before and the one shown after; the slack is rounding.
    EXPECT_GE(hidden, live - 2) << "not the frame of the moment it was hidden";
    EXPECT_LE(hidden, later + 2) << "a frame from after the moment it was hidden";
}

namespace {

// The point's clock driven by a test: the steady clock follows the real one plus a lag the test
// adds (a main thread that ran late); the wall clock runs with the real one from a start the test
// can step.
struct TestPointClock {
    QElapsedTimer real;
    double lag = 0;
    double wall = 800000000;

    TestPointClock()
    {
        real.start();
        setPointClockSources([this] { return wall + double(real.nsecsElapsed()) / 1e9; },
                             [this] { return double(real.nsecsElapsed()) / 1e9 + lag; });
    }
    ~TestPointClock() { setPointClockSources({}, {}); }
    TestPointClock(const TestPointClock&) = delete;
    TestPointClock& operator=(const TestPointClock&) = delete;
};

// The frame times the view shows for `ms`, in the order it shows them.
std::vector<double> frameTimes(PointView& view, int ms)
{
    std::vector<double> times;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (times.empty() || view.frameTime() != times.back())
            times.push_back(view.frameTime());
    }
    return times;
}

} // namespace

TEST(PointView, FramesComeInTimeOrderAcrossAReleaseOnALateEventLoop)
{
    TestPointClock clock;
    auto view = shown(PointState::running(), 360);
    view->setHold(0.6);
    settle(100);
    // The main thread falls behind by half a second just before the release is seen: the frame
    // already scheduled is older than the release.
    for (const double late : {0.5, 0.3, 0.08}) {
        clock.lag += late;
        view->setHold(0);
        const double released = view->frameTime();
        const std::vector<double> times = frameTimes(*view, 300);
        ASSERT_GE(times.size(), 3u);
        EXPECT_GE(times.front(), released);
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_GT(times[i], times[i - 1]) << "frame " << i << " after a release " << late << " s late";
        view->setHold(0.6);
        settle(100);
    }
}

TEST(PointView, AWallClockSteppedBackDoesNotFreezeTheOrb)
{
    TestPointClock clock;
    auto view = shown(PointState::running(), 360);
    ASSERT_GE(frameTimes(*view, 300).size(), 3u);
    // A time correction on resume sets the wall clock an hour back; the orb goes on drawing
    // without waiting for a change.
    clock.wall -= 3600;
    const std::vector<double> times = frameTimes(*view, 600);
    EXPECT_GE(times.size(), 5u) << "the orb stopped drawing";
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GT(times[i], times[i - 1]);
}
