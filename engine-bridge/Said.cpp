/*
 * Words moments and counts for user texts. A text passes through date(), which yields a UTC moment
 * or nothing; when() moves it into a zone and picks the wording by its distance from now, and
 * clock() adds the time of day. zone() supplies the user's zone from a cache that is shared by all
 * threads under a mutex, while the locale is fixed once.
 */
#include "Said.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace {

// What the system's zone is read from: the TZ variable, the /etc/localtime link (its target)
// and file, and /etc/timezone.
struct ZoneSource {
    QByteArray tz;
    QByteArray link;
    std::array<qint64, 4> localtime{};
    std::array<qint64, 4> timezone{};

    friend bool operator==(const ZoneSource&, const ZoneSource&) = default;
};

// Inode, size and modification time together show that a file was replaced or edited. A file that
// cannot be read gives all zeros, so one that stays missing counts as unchanged.
std::array<qint64, 4> fileMark(const char* path)
{
    struct stat st {};
    if (::stat(path, &st) != 0)
        return {};
    return {qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

ZoneSource readSource(QByteArray tz)
{
    ZoneSource source;
    source.tz = std::move(tz);
    char target[4096];
    const ssize_t n = ::readlink("/etc/localtime", target, sizeof target);
    // readlink writes no terminating zero, so the length must be passed on. When the path is no
    // link, n is -1 and link stays empty.
    if (n > 0)
        source.link = QByteArray(target, qsizetype(n));
    source.localtime = fileMark("/etc/localtime");
    source.timezone = fileMark("/etc/timezone");
    return source;
}

} // namespace

namespace Said {

QTimeZone zone()
{
    static QMutex lock;
    static std::optional<QTimeZone> kept;
    static ZoneSource source;
    static QElapsedTimer checked;
    const QMutexLocker locked(&lock);
    QByteArray tz = qgetenv("TZ");
    // Within a second of the last look only TZ is compared, which spares the file calls.
    if (kept && tz == source.tz && checked.isValid() && checked.elapsed() < 1000)
        return *kept;
    // The marks are taken before the zone is read: if a file changes in between, the older marks
    // are kept and the next look notices the difference.
    ZoneSource now = readSource(std::move(tz));
    checked.start();
    if (!kept || !(now == source)) {
        kept = QTimeZone::systemTimeZone();
        source = std::move(now);
    }
    // The copy is made while the lock is still held, so no other thread can replace the zone
    // during it.
    return *kept;
}

const QLocale& locale()
{
    static const QLocale british(QStringLiteral("en_GB"));
    return british;
}

std::optional<QDateTime> date(const QString& text)
{
    // Qt's own ISO reading also takes bare dates and times without seconds; only the internet
    // form counts here, so the shape is checked first and the parts are read by hand.
    static const QRegularExpression shape(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?(?:([Zz])|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    // Brings the fraction to exactly three digits: ".5" becomes "500", and ".123987" is cut to
    // "123", not rounded.
    if (m.hasCaptured(7))
        ms = m.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // The pattern checks only digits, so 30 February or a 60th second is turned away here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (!m.hasCaptured(8)) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // Seconds east of UTC: "+05:30" gives (5 * 60 + 30) * 60 = 19800 and "-05:30" gives
        // -19800. With Z the offset stays 0.
        offset = (hours * 60 + minutes) * 60 * (m.captured(9) == u"-" ? -1 : 1);
    }
    const QDateTime moment(day, time, QTimeZone(offset));
    if (!moment.isValid())
        return std::nullopt;
    return moment.toUTC();
}

QString clock(const QDateTime& moment, const QTimeZone& zone)
{
    return locale().toString(moment.toTimeZone(zone).time(), QLocale::ShortFormat);
}

QString clock(const QDateTime& moment)
{
    return clock(moment, zone());
}

namespace {

// Whole calendar days from `from` to `to` on the wall clock of `zone`, truncated toward zero.
qint64 wholeDays(const QDateTime& from, const QDateTime& to)
{
    // daysTo counts changes of date, so a last day that is not complete is taken back. From Monday
    // 18:00 to Saturday 09:00 it says 5, but five days on is Saturday 18:00, so the result is 4.
    qint64 days = from.date().daysTo(to.date());
    const QDateTime reached = from.addDays(days);
    if (days > 0 && reached > to)
        --days;
    else if (days < 0 && reached < to)
        ++days;
    return days;
}

} // namespace

std::optional<QString> when(const std::optional<QString>& text, const QDateTime& now, const QTimeZone& zone)
{
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> read = date(*text);
    if (!read)
        return std::nullopt;
    const QDateTime moment = read->toTimeZone(zone);
    const QDateTime here = now.toTimeZone(zone);
    const QString time = clock(moment, zone);
    const QDate today = here.date();
    // The nearest days go by calendar date, not by hours: 23:50 seen at 00:10 is already
    // "yesterday".
    if (moment.date() == today)
        return QStringLiteral("today ") + time;
    if (moment.date() == today.addDays(1))
        return QStringLiteral("tomorrow ") + time;
    if (moment.date() == today.addDays(-1))
        return QStringLiteral("yesterday ") + time;
    // Seen on Saturday 7 March 2026 at 10:00, 1 March 09:30 is 6 whole days back and reads "1 Mar,
    // 09:30"; 1 March 11:00 is only 5 and reads "Sunday 11:00".
    if (wholeDays(moment, here) > 5)
        return locale().toString(moment.date(), QStringLiteral("d MMM")) + QStringLiteral(", ") + time;
    return locale().toString(moment.date(), QStringLiteral("dddd")) + QLatin1Char(' ') + time;
}

std::optional<QString> when(const std::optional<QString>& text)
{
    return when(text, QDateTime::currentDateTimeUtc(), zone());
}

QString count(qint64 n, const QString& singular, const std::optional<QString>& plural)
{
    // Only exactly 1 takes the singular, so 0 gives "0 changes".
    const QString noun = n == 1 ? singular : plural.value_or(singular + QLatin1Char('s'));
    return locale().toString(n) + QLatin1Char(' ') + noun;
}

} // namespace Said
