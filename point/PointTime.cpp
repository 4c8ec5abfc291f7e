/*
 * Gives the current moment as one wall reading plus the steady time elapsed since it. The sources
 * and the anchor live in one object shared by all callers.
 */
#include "PointTime.h"

#include <QElapsedTimer>

namespace {

struct PointClock {
    std::function<double()> wall;
    std::function<double()> steady;
    bool anchored = false;
    double wallAnchor = 0;
    double steadyAnchor = 0;
};

PointClock& pointClock()
{
    static PointClock c;
    return c;
}

double systemWall()
{
    return pointTime(QDateTime::currentDateTimeUtc());
}

double systemSteady()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

double pointTimeNow()
{
    PointClock& c = pointClock();
    const double steady = c.steady ? c.steady() : systemSteady();
    // With a wall of 1000 and a steady reading of 5 at the anchor, a later steady reading of 7
    // gives 1002, whatever the wall shows by then.
    if (!c.anchored) {
        c.wallAnchor = c.wall ? c.wall() : systemWall();
        c.steadyAnchor = steady;
        c.anchored = true;
    }
    return c.wallAnchor + (steady - c.steadyAnchor);
}

void setPointClockSources(std::function<double()> wall, std::function<double()> steady)
{
    PointClock& c = pointClock();
    c.wall = std::move(wall);
    c.steady = std::move(steady);
    // The new steady source may count from another origin, so the old anchor cannot be kept.
    c.anchored = false;
}
