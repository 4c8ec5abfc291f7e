/*
 * Checks the text Clock::time makes from an ISO timestamp and a current moment: the time alone for
 * the same day, date and time for another day, and an empty string for text it does not accept.
 * The fixture pins the default locale, and clock() builds the expected time from whichever default
 * locale is set when it is called. stamp() starts from local time, so the expectations do not
 * depend on the machine's time zone.
 */
#include "Clock.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default locale is shared by the whole process, so it is kept here and put back in
        // TearDown; otherwise it would leak into later tests.
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(saved); }

    // The moment of a local date and time, written as the engine writes it (in UTC).
    static QString stamp(QDate date, QTime time, bool fraction = false)
    {
        const QDateTime utc = QDateTime(date, time).toUTC();
        return utc.toString(fraction ? Qt::ISODateWithMs : Qt::ISODate);
    }

    QLocale saved;
    const QDateTime now = QDateTime(QDate(2026, 12, 19), QTime(15, 0));
};

QString clock(const QString& s)
{
    // The locale's own short time: tests do not guess its spaces.
    return QLocale().toString(QTime::fromString(s, "h:mm"), QLocale::ShortFormat);
}

TEST_F(ClockTest, TodayShowsTheTimeAlone)
{
    EXPECT_EQ(Clock::time(stamp(now.date(), QTime(7, 30)), now), clock("7:30"));
    EXPECT_EQ(Clock::time(stamp(now.date(), QTime(7, 30), true), now), clock("7:30"));
}

TEST_F(ClockTest, AnotherDayShowsTheAbbreviatedDateAndTheTime)
{
    const QString expected = "Dec 17, 2026, " + clock("18:05");
    EXPECT_EQ(Clock::time(stamp(QDate(2026, 12, 17), QTime(18, 5)), now), expected);
    EXPECT_EQ(Clock::time(stamp(QDate(2026, 12, 17), QTime(18, 5), true), now), expected);
    EXPECT_EQ(Clock::time(stamp(QDate(2027, 1, 2), QTime(9, 0)), now), "Jan 2, 2027, " + clock("9:00"));
}

TEST_F(ClockTest, AnOffsetIsPlacedByItsAbsoluteTime)
{
    // 5 * 3600 + 1800 is 19800 seconds, or +05:30. The moment stays the same, so local 18:05 is
    // still expected.
    const QDateTime moment = QDateTime(QDate(2026, 12, 17), QTime(18, 5)).toOffsetFromUtc(5 * 3600 + 1800);
    const QString text = moment.toString(Qt::ISODate);
    ASSERT_TRUE(text.endsWith("+05:30")) << text.toStdString();
    EXPECT_EQ(Clock::time(text, now), "Dec 17, 2026, " + clock("18:05"));
}

TEST_F(ClockTest, TextThatIsNoInternetDateTimeGivesNothing)
{
    // The entries lack a time, seconds or a zone, use a space for the T, name month 13, or begin
    // with a space.
    for (const char* text : {"", "yesterday", "2026-12-17", "2026-12-17T18:05Z", "2026-12-17T18:05:00",
                             "2026-12-17 18:05:00Z", "2026-13-40T18:05:00Z", " 2026-12-17T18:05:00Z"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Clock::time(QString::fromLatin1(text), now), QString());
    }
}

TEST_F(ClockTest, TheShortTimeNeverCarriesSeconds)
{
    // The C locale's own short time form has seconds; a short time here has none.
    QLocale::setDefault(QLocale::c());
    // The 45 seconds are cut off, not rounded up to 07:31.
    EXPECT_EQ(Clock::time(stamp(now.date(), QTime(7, 30, 45)), now), "07:30");
}

TEST_F(ClockTest, TheOtherLocalesDateShapeIsKept)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(Clock::time(stamp(QDate(2026, 12, 17), QTime(18, 5)), now), "17 Dec 2026, " + clock("18:05"));
}

} // namespace
