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
    const QString clock = locale.toString(local.time(), QLocale::ShortFormat);
    if (local.date() == now.toLocalTime().date())
        return clock;
    return locale.toString(local.date(), abbreviatedFormat(locale)) + QStringLiteral(", ") + clock;
}

} // namespace Clock
