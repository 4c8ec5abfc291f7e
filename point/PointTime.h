#pragma once

#include <QDateTime>

#include <functional>

// The point's clock: seconds since 2001-01-01 00:00:00 UTC.
inline double pointTime(const QDateTime& when)
{
    constexpr qint64 referenceMSecs = 978307200000; // 2001-01-01 in Unix milliseconds
    return double(when.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

// Now on the point's clock, for frames and motion: the wall clock read once, then moved on by a
// steady clock, so a step of the wall clock (a time correction on resume) never sends it back and
// never freezes a schedule.
double pointTimeNow();

// Tests only: replaces the wall clock (seconds on the point's clock) and the steady clock
// (seconds from any origin), and reads the wall clock again. Empty functions restore the system's.
void setPointClockSources(std::function<double()> wall, std::function<double()> steady);
