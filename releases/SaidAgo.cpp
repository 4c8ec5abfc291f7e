/*
 * Words the age of a moment in ever coarser steps: minutes, hours, then calendar days in the given
 * zone.
 */
#include "SaidAgo.h"

#include "Said.h"

namespace Said {

std::optional<QString> ago(const std::optional<QString>& text, const QDateTime& now, const QTimeZone& zone)
{
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> moment = date(*text);
    if (!moment)
        return std::nullopt;
    // Whole minutes, the fraction cut off towards zero; a moment in the future reads as 1.
    const qint64 minutes = moment->msecsTo(now) / 60000;
    if (minutes <= 59)
        return QString::number(std::max<qint64>(minutes, 1)) + QStringLiteral(" min ago");
    // Whole hours, cut off: 179 / 60 gives 2, the highest count shown.
    if (minutes <= 179)
        return QString::number(minutes / 60) + QStringLiteral(" h ago");
    // Days are compared by date, not by 24 hours: at 01:00, a moment from 21:00 the evening before
    // is only four hours old but reads "yesterday".
    const QDate day = moment->toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today)
        return QStringLiteral("today ") + clock(*moment, zone);
    if (day == today.addDays(-1))
        return QStringLiteral("yesterday");
    return locale().toString(day, QStringLiteral("d MMM"));
}

std::optional<QString> ago(const std::optional<QString>& text)
{
    return ago(text, QDateTime::currentDateTimeUtc(), Said::zone());
}

} // namespace Said
