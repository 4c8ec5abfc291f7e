#pragma once

#include <QDateTime>

// The point's clock: seconds since 2001-01-01 00:00:00 UTC.
inline double pointTime(const QDateTime& when)
{
    constexpr qint64 referenceMSecs = 978307200000; // 2001-01-01 in Unix milliseconds
    return double(when.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

inline double pointTimeNow()
{
    return pointTime(QDateTime::currentDateTimeUtc());
}
