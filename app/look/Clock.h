#pragma once

#include <QDateTime>
#include <QString>

// A short wording of a timestamp for the pages: the time alone for today, else the abbreviated
// date and the time, both in the user's locale.
namespace Clock {

// Reads an internet date-time ("2026-12-19T07:30:00Z", fractional seconds or not, "Z" or an
// offset); the empty text for anything else.
QString time(const QString& text);
// The same, with "today" taken from `now`.
QString time(const QString& text, const QDateTime& now);

} // namespace Clock
