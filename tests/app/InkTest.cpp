/*
 * Holds the look's colours to fixed values and checks how they follow the appearance. An InkPair
 * carries a light and a dark colour: resolve() takes the appearance as an argument, while color()
 * uses the application's current one, which setDark() changes and InkSignal announces. The table
 * drives the check of the pairs, and the later tests cover opacity, fixed pairs and the stock
 * widget palette.
 */
#include "Ink.h"
#include "LookTestKit.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Named {
    const char* name;
    InkPair pair;
    quint32 light;
    quint32 dark;
};

// Each row gives the light value first, then the dark one. A colour changed on purpose in Ink or
// Panel has to be changed here too.
const Named palette[] = {
    {"window", Ink::window, 0xF4F4F6, 0x0E0E12},
    {"rail", Ink::rail, 0xEDEDF0, 0x141418},
    {"block", Ink::block, 0xFFFFFF, 0x15151A},
    {"blockLine", Ink::blockLine, 0xE3E3E8, 0x26262D},
    {"raised", Ink::raised, 0xF1F1F4, 0x22222A},
    {"primary", Ink::primary, 0x141418, 0xF5F5F7},
    {"secondary", Ink::secondary, 0x5E5E68, 0xA0A0AA},
    {"tertiary", Ink::tertiary, 0x9A9AA4, 0x6A6A74},
    {"link", Ink::link, 0x1F57D6, 0x8DB4FF},
    {"green", Ink::green, 0x16A34A, 0x34D399},
    {"built", Ink::built, 0xC2410C, 0xF59E5B},
    {"newer", Ink::newer, 0x0284C7, 0x5CC8F5},
    {"update", Ink::update, 0x5B3FE0, 0xB9A3FF},
    {"trial", Ink::trial, 0x6D4AE8, 0xB39DFF},
    {"amber", Ink::amber, 0xB45309, 0xF5B83D},
    {"red", Ink::red, 0xDC2626, 0xF87171},
    {"solid", Ink::solid, 0x141418, 0xF5F5F7},
    {"onSolid", Ink::onSolid, 0xFFFFFF, 0x141418},
    {"onUpdate", Ink::onUpdate, 0xFFFFFF, 0x1A1530},
    {"Panel.fill", Panel::fill, 0xE9E9EE, 0x26272D},
    {"Panel.ground", Panel::ground, 0xFBFBFD, 0x23242A},
    {"Panel.line", Panel::line, 0xD9D9DF, 0x3A3B42},
};

// fromRgb ignores any alpha bits, so the result has full opacity.
QColor opaque(quint32 rgb)
{
    return QColor::fromRgb(rgb);
}

using InkTest = LookTest;

TEST_F(InkTest, EveryPairResolvesToItsLightAndDarkValue)
{
    for (const Named& n : palette) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(n.pair.resolve(Appearance::light), opaque(n.light));
        EXPECT_EQ(n.pair.resolve(Appearance::dark), opaque(n.dark));
        EXPECT_EQ(n.pair.resolve(Appearance::light).alphaF(), 1.0f);
    }
}

TEST_F(InkTest, TheCurrentColourFollowsTheApplicationAppearanceDarkFirst)
{
    // The test relies on starting in the dark appearance, before any call to setDark().
    EXPECT_TRUE(Ink::isDark());
    EXPECT_EQ(Ink::window.color(), opaque(0x0E0E12));
    Ink::setDark(false);
    EXPECT_EQ(Ink::appearance(), Appearance::light);
    EXPECT_EQ(Ink::window.color(), opaque(0xF4F4F6));
    EXPECT_EQ(Panel::line.color(), opaque(0xD9D9DF));
}

TEST_F(InkTest, AChangeOfAppearanceIsSignalledOnceAndARepeatNotAtAll)
{
    QSignalSpy spy(Ink::signal(), &InkSignal::changed);
    Ink::setDark(false);
    Ink::setDark(false);
    Ink::setDark(true);
    // Three calls make two signals, light then dark, as the second call changes nothing. The
    // assertion stops the test here on a wrong count, before at(1) could reach past the end.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<Appearance>(), Appearance::light);
    EXPECT_EQ(spy.at(1).at(0).value<Appearance>(), Appearance::dark);
}

TEST_F(InkTest, HexAndOpacityMakeTheSameColourEverywhere)
{
    const QColor c = hexColor(0x5B6BFF, 0.8);
    EXPECT_EQ(c.red(), 0x5B);
    EXPECT_EQ(c.green(), 0x6B);
    EXPECT_EQ(c.blue(), 0xFF);
    EXPECT_NEAR(c.alphaF(), 0.8, 0.005);
    const InkPair faint = Ink::primary.withOpacity(0.25);
    // QColor stores alpha as an integer, so 0.25 need not come back exactly; the tolerance allows
    // for that.
    EXPECT_NEAR(faint.resolve(Appearance::light).alphaF(), 0.25, 0.005);
    // rgb() leaves the alpha out, so this compares only the colour, which opacity must not touch.
    EXPECT_EQ(faint.resolve(Appearance::light).rgb(), opaque(0x141418).rgb());
    const InkPair still = InkPair::fixed(0x123456);
    EXPECT_EQ(still.resolve(Appearance::light), still.resolve(Appearance::dark));
}

TEST_F(InkTest, TheStockWidgetPaletteTakesTheLookColours)
{
    // The appearance is passed in, so both palettes can be had without switching the application.
    EXPECT_EQ(Ink::palette(Appearance::dark).color(QPalette::Window), opaque(0x0E0E12));
    EXPECT_EQ(Ink::palette(Appearance::light).color(QPalette::Window), opaque(0xF4F4F6));
    EXPECT_EQ(Ink::palette(Appearance::light).color(QPalette::WindowText), opaque(0x141418));
}

} // namespace
