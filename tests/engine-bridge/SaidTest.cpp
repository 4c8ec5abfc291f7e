// Wording of moments and counts: British English always, the user's zone for days and times.
#include "Said.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// One hour ahead of UTC in winter and two from 29 March 2026. It is passed in explicitly, so the
// expected texts do not depend on the zone of the machine that runs the tests.
const QTimeZone berlin("Europe/Berlin");

// Reads through Said::date, so the other tests here depend on that function too. A text that does
// not read throws with the text in the message, which ends the test instead of letting it go on
// with an invalid moment.
QDateTime at(const char* text)
{
    const std::optional<QDateTime> moment = Said::date(QString::fromLatin1(text));
    if (!moment)
        throw std::runtime_error(std::string("no moment: ") + text);
    return *moment;
}

// Changes TZ for the whole process until the scope ends. Objects may be nested: they are destroyed
// in reverse order, so each puts back what it found.
class ScopedTz {
public:
    // had_ is kept beside old_ because qgetenv returns an empty array both for an unset variable
    // and for one set to nothing. Both are read before the body overwrites TZ.
    explicit ScopedTz(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps its own reading of TZ, and tzset makes it take up the new value.
        tzset();
    }
    ~ScopedTz()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(SaidDate, ReadsOnlyInternetDateTimes)
{
    EXPECT_EQ(at("2026-03-01T09:30:00Z"), QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc()));
    EXPECT_EQ(at("2026-03-01T09:30:00.250Z"), QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 250), QTimeZone::utc()));
    // QTime holds milliseconds, so the digits after the third are lost: .123456 becomes 123.
    EXPECT_EQ(at("2026-03-01T09:30:00.123456Z").time().msec(), 123);
    // Offsets are worked into the moment: 11:30 less two hours and, below, 04:30 plus five hours
    // are both 09:30 UTC.
    EXPECT_EQ(at("2026-03-01T11:30:00+02:00"), at("2026-03-01T09:30:00Z"));
    EXPECT_EQ(at("2026-03-01T04:30:00-05:00"), at("2026-03-01T09:30:00Z"));

    // Most of these are near misses: no time, no seconds, no offset, a space for the T, a day or
    // hour that does not exist, a one-digit offset hour, and a point with no digits after it.
    for (const char* text : {"", "2026-03-01", "2026-03-01T09:30Z", "2026-03-01T09:30:00", "2026-03-01 09:30:00Z",
             "2026-02-30T09:30:00Z", "2026-03-01T25:00:00Z", "2026-03-01T09:30:00+2:00", "yesterday",
             "2026-03-01T09:30:00.Z"}) {
        EXPECT_FALSE(Said::date(QString::fromLatin1(text)).has_value()) << text;
    }
}

TEST(SaidWhen, WordsTheDayByTheUsersCalendar)
{
    // Wednesday 11 March 2026, noon in Berlin.
    const QDateTime now = at("2026-03-11T11:00:00Z");
    struct Case {
        const char* moment;
        const char* said;
    };
    // Yesterday, today and tomorrow go by the calendar in Berlin: 23:10 UTC on the 9th is already
    // 00:10 on the 10th there. Further back, the weekday is used while fewer than six whole days
    // have passed, then the date. Days ahead beyond tomorrow keep the weekday.
    const Case cases[] = {
        {"2026-03-11T07:05:00Z", "today 08:05"},
        {"2026-03-11T01:30:00-05:00", "today 07:30"},         // placed by its absolute time
        {"2026-03-12T22:59:00Z", "tomorrow 23:59"},
        {"2026-03-09T23:10:00Z", "yesterday 00:10"},
        {"2026-03-09T10:00:00Z", "Monday 11:00"},             // two days back
        {"2026-03-05T12:00:00Z", "Thursday 13:00"},           // 5 days 23 hours ago
        {"2026-03-05T10:00:00Z", "5 Mar, 11:00"},             // 6 days 1 hour ago
        {"2026-02-20T08:00:00.5Z", "20 Feb, 09:00"},
        {"2026-03-21T11:00:00Z", "Saturday 12:00"},           // ten days ahead
        {"2027-01-01T11:00:00Z", "Friday 12:00"},             // far ahead is still a weekday
    };
    for (const Case& c : cases)
        EXPECT_EQ(Said::when(QString::fromLatin1(c.moment), now, berlin), QString::fromLatin1(c.said)) << c.moment;

    // 36 hours before 06:00 is the evening two calendar days back: one whole day has elapsed.
    EXPECT_EQ(Said::when(QString("2026-03-09T17:00:00Z"), at("2026-03-11T05:00:00Z"), berlin), "Monday 18:00");

    // No moment, or one that does not read, gives no wording at all.
    EXPECT_FALSE(Said::when(std::nullopt, now, berlin).has_value());
    EXPECT_FALSE(Said::when(QString("2026-03-11"), now, berlin).has_value());
}

TEST(SaidWhen, CountsWholeDaysOnTheWallClockAcrossASummerTimeChange)
{
    // Berlin moves its clocks on 29 March 2026: six calendar days on the wall clock, under six days
    // of elapsed time.
    EXPECT_EQ(Said::when(QString("2026-03-23T11:00:00Z"), at("2026-03-29T10:00:00Z"), berlin), "23 Mar, 12:00");
    // Both sides show 12:00 in Berlin, but the moment is one second past it. That leaves five
    // whole days on the wall clock, so the weekday returns.
    EXPECT_EQ(Said::when(QString("2026-03-23T11:00:01Z"), at("2026-03-29T10:00:00Z"), berlin), "Monday 12:00");
}

TEST(SaidWhen, TheSameMomentFallsOnTheDayOfTheUsersZone)
{
    const QDateTime now = at("2026-03-11T12:00:00Z");
    const QString moment = "2026-03-11T23:30:00Z";
    // In Tokyo now is 21:00 on the 11th and the moment is 08:30 on the 12th. In Los Angeles both
    // fall on the 11th, at 05:00 and 16:30.
    EXPECT_EQ(Said::when(moment, now, QTimeZone("Asia/Tokyo")), "tomorrow 08:30");
    EXPECT_EQ(Said::when(moment, now, QTimeZone("America/Los_Angeles")), "today 16:30");

    // Without a zone given, the system's own decides.
    {
        // The braces end this change of TZ before the next block makes its own.
        ScopedTz tz("Asia/Tokyo");
        EXPECT_EQ(Said::clock(at("2026-03-11T23:30:00Z")), "08:30");
    }
    {
        ScopedTz tz("America/Los_Angeles");
        EXPECT_EQ(Said::clock(at("2026-03-11T23:30:00Z")), "16:30");
    }
}

TEST(SaidWhen, TheWordingStaysBritishWhateverTheUsersLanguage)
{
    // The default locale belongs to the whole process, so it is put back below. The checks in
    // between are EXPECTs, which carry on after a failure and so do not skip that step.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime now = at("2026-03-11T11:00:00Z");
    EXPECT_EQ(Said::when(QString("2026-03-01T16:05:00Z"), now, berlin), "1 Mar, 17:05");
    EXPECT_EQ(Said::when(QString("2026-03-07T16:05:00Z"), now, berlin), "Saturday 17:05");
    // German grouping would give 1.234.567, so the commas show that the default locale is not
    // used.
    EXPECT_EQ(Said::count(1234567, "file"), "1,234,567 files");
    QLocale::setDefault(before);
    EXPECT_EQ(Said::locale().name(), "en_GB");
}

TEST(SaidCount, NumberAndNoun)
{
    struct Case {
        qint64 n;
        const char* singular;
        std::optional<QString> plural;
        const char* said;
    };
    // Exactly 1 takes the singular; 0 and -1 take the plural. Without a plural of its own the noun
    // gets an "s", and the number is grouped in thousands.
    const Case cases[] = {
        {1, "change", std::nullopt, "1 change"},
        {0, "change", std::nullopt, "0 changes"},
        {2, "change", std::nullopt, "2 changes"},
        {-1, "change", std::nullopt, "-1 changes"},
        {1234, "file", std::nullopt, "1,234 files"},
        {1, "person", "people", "1 person"},
        {3, "person", "people", "3 people"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Said::count(c.n, c.singular, c.plural), QString::fromUtf8(c.said)) << c.said;
}

// The zone is kept between words, yet a change of the user's zone shows at the next word.
TEST(SaidZone, TheKeptZoneFollowsAChangeOfTheUsersZone)
{
    // Read before TZ is touched, as the value to return to at the end.
    const QByteArray system = QTimeZone::systemTimeZone().id();
    EXPECT_EQ(Said::zone().id(), system);
    {
        ScopedTz tz("Asia/Tokyo");
        EXPECT_EQ(Said::zone().id(), "Asia/Tokyo");
        EXPECT_EQ(Said::when(QString("2026-03-11T23:30:00Z"), at("2026-03-11T12:00:00Z"), Said::zone()),
            "tomorrow 08:30");
        // Set while tz is still in force. It is destroyed first and puts Tokyo back, then tz
        // restores the setting from before the test.
        ScopedTz later("America/Los_Angeles");
        EXPECT_EQ(Said::zone().id(), "America/Los_Angeles");
    }
    EXPECT_EQ(Said::zone().id(), system);
}
