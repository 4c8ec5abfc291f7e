/*
 * Checks how a company's id, name and kind decide its look. The accent and the standard tints come
 * from the sum of the id's scalar values, taken modulo the number of colours, while a test bed and
 * the ledgers' id have tints of their own. The last tests follow the name and the tint into the
 * Monogram widget, by its initial and by its drawn pixels.
 */
#include "CompanyColors.h"
#include "Ink.h"
#include "LookTestKit.h"
#include "Monogram.h"

#include "CompanyRecords.h"

#include <gtest/gtest.h>

namespace {

Company company(const QString& id, const QString& name, const QString& kind = "app")
{
    Company c;
    c.id = id;
    c.name = name;
    c.kind = kind;
    return c;
}

using CompanyLookTest = LookTest;

TEST_F(CompanyLookTest, AccentIsPickedByTheSumOfTheIdsScalarValues)
{
    struct Case {
        QString id;
        quint32 accent;
    };
    // The remainder by 6 picks the accent: 294 gives 0, 295 gives 1, 233 gives 5 and 128512 gives
    // 4. An empty id sums to 0 and shares the first colour. Summing the emoji's UTF-16 halves,
    // 55357 + 56832 = 112189, would give 1 and the wrong accent.
    const Case cases[] = {
        {"abc", 0x14B8A6},  // 294, a multiple of 6
        {"abd", 0xD946EF},  // 295
        {"", 0x14B8A6},
        {QString::fromUtf8("\xC3\xA9"), 0x6366F1},  // é: 233
        // One scalar beyond the basic plane, 128512; its two UTF-16 halves would sum otherwise.
        {QString::fromUtf8("\xF0\x9F\x98\x80"), 0x0EA5E9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(accent(company(c.id, "X")), hexColor(c.accent));
    }
}

TEST_F(CompanyLookTest, TintIsGreyForATestBedFixedForTheLedgersAndAStandardColourOtherwise)
{
    EXPECT_EQ(tint(company("abc", "Abc", "testbed")).resolve(Appearance::dark), QColor::fromRgb(0x8F8F94));
    const InkPair ledgers = tint(company("ostrin-harbor-ledgers", "Ledgers"));
    EXPECT_EQ(ledgers.resolve(Appearance::light), QColor::fromRgb(0x1F54C4));
    EXPECT_EQ(ledgers.resolve(Appearance::dark), QColor::fromRgb(0x1F54C4));
    // A test bed stays grey even with the ledgers' id.
    EXPECT_EQ(tint(company("ostrin-harbor-ledgers", "L", "testbed")).resolve(Appearance::light),
              QColor::fromRgb(0x8F8F94));
    // 294 % 8 = 6: cyan; 295 % 8 = 7: brown; 288 % 8 = 0: indigo.
    EXPECT_EQ(tint(company("abc", "Abc")), SystemInk::cyan);
    EXPECT_EQ(tint(company("abd", "Abd")), SystemInk::brown);
    // A backtick is 96, so three of them make 288.
    EXPECT_EQ(tint(company("```", "Ab")), SystemInk::indigo);
    EXPECT_NE(SystemInk::cyan.resolve(Appearance::light), SystemInk::cyan.resolve(Appearance::dark));
}

TEST_F(CompanyLookTest, TheMonogramShowsTheInitialOrAQuestionMark)
{
    struct Case {
        QString name;
        QString initial;
    };
    // The last name begins with a small ä, so upper-casing has to work beyond ASCII.
    const Case cases[] = {
        {"Ostrin Harbor", "O"},
        {"ledgers", "L"},
        {"", "?"},
        {QString::fromUtf8("\xC3\xA4rger"), QString::fromUtf8("\xC3\x84")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Monogram m(company("x", c.name), 34);
        EXPECT_EQ(m.initial(), c.initial);
    }
}

TEST_F(CompanyLookTest, TheMonogramIsARoundedSquareInTheTintWithAWhiteLetter)
{
    Ink::setDark(false);
    Monogram m(company("ostrin-harbor-ledgers", "Ledgers"), 40);
    EXPECT_EQ(m.sizeHint(), QSize(40, 40));
    // The black ground differs from both tint and letter, so a pixel outside the rounded shape can
    // be told apart.
    const QImage img = shot(m, Qt::black);
    EXPECT_COLOR_NEAR(img.pixelColor(20, 4), QColor::fromRgb(0x1F54C4), 2);
    // Corner radius 0.26 × 40 ≈ 10: the very corner is outside.
    EXPECT_COLOR_NEAR(img.pixelColor(0, 0), QColor(Qt::black), 0);
    EXPECT_GT(countNear(img, Qt::white, 20), 20);
}

} // namespace
