#include "Clock.h"

#include "Said.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The locale's long date without its weekday and with short month names.
QString abbreviatedFormat(const QLocale& locale)
{
    QString f = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral(R"(d{4}[,.\s]*|[,\s]*d{4})"));
    f.remove(weekday);
    f.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return f.trimmed();
}

// The locale's short time, hours and minutes: some locales' short form carries seconds too.
QString shortTimeFormat(const QLocale& locale)
{
    QString f = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral(R"([:.]s{1,2}([.,]z+)?)"));
    f.remove(seconds);
    return f;
}

} // namespace

namespace Clock {

QString time(const QString& text)
{
    return time(text, QDateTime::currentDateTime());
}

QString time(const QString& text, const QDateTime& now)
{
    const std::optional<QDateTime> read = Said::date(text);
    if (!read)
        return {};
    const QDateTime local = read->toLocalTime();
    const QLocale locale;
    const QString clock = locale.toString(local.time(), shortTimeFormat(locale));
    if (local.date() == now.toLocalTime().date())
        return clock;
    return locale.toString(local.date(), abbreviatedFormat(locale)) + QStringLiteral(", ") + clock;
}

} // namespace Clock
