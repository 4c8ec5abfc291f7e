#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// The wording of moments and counts in user texts: always British English, while the user's own
// time zone decides on which day and at what time a moment falls.
namespace Said {

const QLocale& locale();

// The user's time zone. Reading it costs a look at the zone files each time, so it is kept and
// read again when the TZ variable differs or, checked at most once a second, when /etc/localtime
// or /etc/timezone changed: a zone the user sets shows within a second.
QTimeZone zone();

// An internet date and time ("2026-03-01T09:30:00Z", fractional seconds and offsets allowed); none
// for any other shape, a bare date included.
std::optional<QDateTime> date(const QString& text);

// "09:30", in the user's time zone.
QString clock(const QDateTime& moment);
QString clock(const QDateTime& moment, const QTimeZone& zone);

// "today 09:30", "tomorrow 09:30", "yesterday 09:30", "Tuesday 09:30" or "1 Mar, 09:30"; none
// when there is no text or it is no moment.
std::optional<QString> when(const std::optional<QString>& text);
std::optional<QString> when(const std::optional<QString>& text, const QDateTime& now, const QTimeZone& zone);

// "1 change", "2 changes", "1,234 files", "3 people" with an explicit plural.
QString count(qint64 n, const QString& singular, const std::optional<QString>& plural = std::nullopt);

} // namespace Said
