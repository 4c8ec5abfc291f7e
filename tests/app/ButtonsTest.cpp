/*
 * Checks the size, colours, states and click area of two button classes by drawing them and
 * sampling pixels. A test sets the global ink mode, renders the button over a known ground and
 * compares chosen points with the expected colour, within a small tolerance. Translucent fills and
 * faded states are compared with a blend of fill and ground, so the ground handed to the drawing
 * must be the one used in the blend. Label and symbol ink is counted over an area, since glyph
 * edges are smoothed and their exact pixels depend on the font.
 */
#include "Capsule6.h"
#include "Ink.h"
#include "LeanButton.h"
#include "LookFont.h"
#include "LookTestKit.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QColor white(255, 255, 255);
const QColor darkGround = QColor::fromRgb(0x0E0E12);

// A point inside the capsule, clear of its label: a few points in from the leading end.
QPoint fillPoint(const LeanButton& b)
{
    // Half the height is the radius of the rounded end. A 36-high capsule gives 18 - 4 = 14 points
    // from the left edge, short of its padding of 18; heights 32 and 26 give 12 and 9, short of 14
    // and 10.
    const QRectF r = b.capsuleRect();
    return QPoint(int(r.left() + r.height() / 2 - 4), int(r.center().y()));
}

using LeanButtonTest = LookTest;

TEST_F(LeanButtonTest, EachKindHasItsSize)
{
    struct Case {
        LeanButton::Kind kind;
        QString text;
        qreal height;
        qreal padding;
        qreal fontSize;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {LeanButton::Kind::primary, "Open", 36, 18, 14, Weight::semibold},
        {LeanButton::Kind::secondary, "Show log", 32, 14, 13, Weight::medium},
        {LeanButton::Kind::small, "Open Live", 26, 10, 12, Weight::medium},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        LeanButton b(c.kind, c.text);
        b.resize(b.sizeHint());
        const QRectF r = b.capsuleRect();
        EXPECT_EQ(r.height(), c.height);
        const qreal textWidth = std::ceil(QFontMetricsF(lookFont(c.fontSize, c.weight)).horizontalAdvance(c.text));
        // The primary kind has a minimum width of 132, while the others are as wide as their text
        // and padding. A 40-point label would give 40 + 36 = 76, so a primary button would take
        // 132 and a secondary one 40 + 28 = 68.
        const qreal expected = std::max(c.kind == LeanButton::Kind::primary ? 132.0 : 0.0, textWidth + 2 * c.padding);
        EXPECT_EQ(r.width(), expected);
        EXPECT_EQ(b.font().weight(), c.weight);
    }
    // Kept out of the table because its size does not come from a text.
    LeanButton round(LeanButton::Kind::round, QString());
    round.setSymbol("folder");
    round.resize(round.sizeHint());
    EXPECT_EQ(round.capsuleRect().size(), QSizeF(36, 36));
    EXPECT_EQ(round.sizeHint(), QSize(36, 36));
}

TEST_F(LeanButtonTest, AShortPrimaryLabelStillGetsTheFullWidth)
{
    LeanButton b(LeanButton::Kind::primary, "Go");
    b.resize(b.sizeHint());
    EXPECT_EQ(b.capsuleRect().width(), 132);
}

TEST_F(LeanButtonTest, PrimaryIsDarkOnLightAndLightOnDark)
{
    LeanButton b(LeanButton::Kind::primary, "Connect this computer");

    Ink::setDark(false);
    QImage light = shot(b, white);
    EXPECT_COLOR_NEAR(light.pixelColor(fillPoint(b)), QColor::fromRgb(0x15161A), 2);
    EXPECT_GT(countNear(light, QColor::fromRgb(0xF4F4F6), 6), 20) << "light text on the dark capsule";
    // The small shadow darkens the ground just under the capsule.
    const QRectF r = b.capsuleRect();
    // The bottom of a QRectF is its top plus its height, so adding 1 samples clear of the
    // capsule's own last row.
    const QColor under = light.pixelColor(int(r.center().x()), int(r.bottom()) + 1);
    EXPECT_LT(under.red(), 250);

    Ink::setDark(true);
    QImage dark = shot(b, darkGround);
    EXPECT_COLOR_NEAR(dark.pixelColor(fillPoint(b)), QColor::fromRgb(0xF2F3F5), 2);
    EXPECT_GT(countNear(dark, QColor::fromRgb(0x15161A), 6), 20) << "dark text on the light capsule";
}

TEST_F(LeanButtonTest, TheQuietKindsSitOnAFaintFillWithTheirInk)
{
    struct Case {
        LeanButton::Kind kind;
        InkPair ink;
    };
    for (const Case& c : {Case{LeanButton::Kind::secondary, Ink::primary}, Case{LeanButton::Kind::small, Ink::primary}}) {
        LeanButton b(c.kind, "Get help");
        Ink::setDark(false);
        QImage light = shot(b, white);
        // Black at 6 % over white gives about 240 in each channel, close enough to the ground that
        // the tolerance has to stay small.
        EXPECT_COLOR_NEAR(light.pixelColor(fillPoint(b)), blend(Qt::black, white, 0.06), 2);
        EXPECT_GT(countNear(light, c.ink.resolve(Appearance::light), 10), 5);
        Ink::setDark(true);
        QImage dark = shot(b, darkGround);
        EXPECT_COLOR_NEAR(dark.pixelColor(fillPoint(b)), blend(Qt::white, darkGround, 0.08), 2);
        EXPECT_GT(countNear(dark, c.ink.resolve(Appearance::dark), 10), 5);
    }
}

TEST_F(LeanButtonTest, TheRoundKindIsACircleWithItsSymbolInSecondaryInk)
{
    LeanButton b(LeanButton::Kind::round, QString());
    b.setSymbol("chevron.left.forwardslash.chevron.right");
    Ink::setDark(false);
    const QImage img = shot(b, white);
    // Inside the circle near its top edge: the faint fill; the corner outside the circle: bare.
    EXPECT_COLOR_NEAR(img.pixelColor(18, 3), blend(Qt::black, white, 0.06), 2);
    // This pixel is about 23 points from the centre at (18, 18), beyond the radius of 18, so even
    // a tolerance of zero holds.
    EXPECT_COLOR_NEAR(img.pixelColor(1, 1), white, 0);
    EXPECT_GT(countNear(img, Ink::secondary.resolve(Appearance::light), 12), 10);
}

TEST_F(LeanButtonTest, DisabledDrawsAt45PercentAndPressedAt80)
{
    Ink::setDark(false);
    const QColor fill = QColor::fromRgb(0x15161A);
    LeanButton b(LeanButton::Kind::primary, "Try again");
    b.setEnabled(false);
    // The whole button fades into the ground: the red channel is 0.45 * 21 + 0.55 * 255, about
    // 150.
    EXPECT_COLOR_NEAR(shot(b, white).pixelColor(fillPoint(b)), blend(fill, white, 0.45), 3);
    b.setEnabled(true);
    b.setDown(true);
    const QImage pressed = shot(b, white);
    // The same sum at 0.8 gives about 68 in red, so the pressed and disabled states cannot be
    // mistaken for each other.
    EXPECT_COLOR_NEAR(pressed.pixelColor(fillPoint(b)), blend(fill, white, 0.8), 3);
    // Shrunk to 97 % about its centre: the capsule's very end is ground now.
    const QRectF r = b.capsuleRect();
    // At the minimum width of 132 the shrink takes 132 * 0.03 / 2, about 2 points, off each end,
    // which is enough to bare this pixel.
    EXPECT_GT(pressed.pixelColor(int(r.left()) + 1, int(r.center().y())).red(), 200);
}

TEST_F(LeanButtonTest, OnlyTheCapsuleTakesClicks)
{
    LeanButton b(LeanButton::Kind::round, QString());
    b.setSymbol("folder");
    // The click area follows the capsule, so the button needs its real size before points inside
    // and outside it mean anything.
    b.resize(b.sizeHint());
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    // The point is within the widget's rectangle, so the click does reach the button, which has to
    // turn it down by shape.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 0) << "the corner outside the circle";
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(18, 18));
    EXPECT_EQ(clicked.count(), 1);
}

using Capsule6Test = LookTest;

TEST_F(Capsule6Test, DefaultIsQuiet34HighNotWideWithABorder)
{
    Capsule6 c("Close");
    EXPECT_EQ(c.kind().tag, Capsule6::Kind::Tag::quiet);
    EXPECT_EQ(c.sizeHint().height(), 34);
    EXPECT_FALSE(c.isWide());
    const qreal textWidth = std::ceil(QFontMetricsF(lookFont(14, Weight::medium)).horizontalAdvance("Close"));
    // The 32 is a padding of 16 on each side.
    EXPECT_EQ(c.sizeHint().width(), int(textWidth + 32));

    Ink::setDark(false);
    const QImage img = shot(c, white);
    EXPECT_COLOR_NEAR(img.pixelColor(12, 17), Ink::raised.resolve(Appearance::light), 2);
    // The 1-point border at the top edge of the straight part.
    EXPECT_COLOR_NEAR(img.pixelColor(img.width() / 2, 0), Ink::blockLine.resolve(Appearance::light), 3);
}

TEST_F(Capsule6Test, KindsFillAndWriteInTheirColours)
{
    struct Case {
        const char* name;
        Capsule6::Kind kind;
        QColor fill;
        QColor text;
    };
    // Must come before the table: the colours are resolved for the current mode when the entries
    // are built and stay fixed afterwards.
    Ink::setDark(true);
    const Case cases[] = {
        {"solid", Capsule6::Kind::solid(), Ink::solid.color(), Ink::onSolid.color()},
        {"tinted", Capsule6::Kind::tinted(Ink::trial, Ink::onUpdate), Ink::trial.color(), Ink::onUpdate.color()},
        {"plain", Capsule6::Kind::plain(), darkGround, Ink::primary.color()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Capsule6 c("Start the quick look", k.kind, 40, true);
        const QImage img = shot(c, darkGround, QSize(300, 40));
        EXPECT_COLOR_NEAR(img.pixelColor(24, 20), k.fill, 2);
        // The middle of the top row is where a border would show, as it does for the quiet kind.
        EXPECT_COLOR_NEAR(img.pixelColor(150, 0), k.fill, 3) << "no border";
        EXPECT_GT(countNear(img, k.text, 12), 10);
    }
}

TEST_F(Capsule6Test, DisabledAt45PercentPressedAt75)
{
    Ink::setDark(false);
    const QColor fill = Ink::solid.resolve(Appearance::light);
    Capsule6 c("Publish", Capsule6::Kind::solid());
    c.setEnabled(false);
    // At x = 12 the sample falls before the padding of 16 ends, so the label cannot disturb it,
    // and 17 is half the height of 34.
    EXPECT_COLOR_NEAR(shot(c, white).pixelColor(12, 17), blend(fill, white, 0.45), 3);
    c.setEnabled(true);
    c.setDown(true);
    EXPECT_COLOR_NEAR(shot(c, white).pixelColor(12, 17), blend(fill, white, 0.75), 3);
}

TEST_F(Capsule6Test, ASymbolComesBeforeTheTitleAndWidensTheCapsule)
{
    Capsule6 plain("Refresh");
    Capsule6 withSymbol("Refresh");
    withSymbol.setSymbol("arrow.clockwise");
    EXPECT_GT(withSymbol.sizeHint().width(), plain.sizeHint().width() + 8);
    Ink::setDark(false);
    const QImage img = shot(withSymbol, white);
    // Ink within the first 16 points after the padding: the symbol.
    int inked = 0;
    // Each dark pixel adds one. The range starts at 16, where the padding ends.
    for (int x = 16; x < 30; ++x)
        for (int y = 8; y < 26; ++y)
            inked += img.pixelColor(x, y).red() < 120;
    EXPECT_GT(inked, 4);
}

TEST_F(Capsule6Test, AWideCapsuleLeadingAlignedPutsItsLabelAtTheStart)
{
    Capsule6 c("Stop", Capsule6::Kind::solid(), 40, true);
    c.setLabelAlignment(Qt::AlignLeft);
    Ink::setDark(false);
    const QImage img = shot(c, white, QSize(320, 40));
    // The text colour is taken for the light mode set above, matching the mode in which the image
    // was drawn.
    const QColor text = Ink::onSolid.resolve(Appearance::light);
    int left = 0;
    int right = 0;
    // Inside the straight part of the capsule, clear of its rounded ends.
    for (int y = 4; y < 36; ++y)
        for (int x = 20; x < 300; ++x)
            if (near(img.pixelColor(x, y), text, 40))
                (x < 160 ? left : right)++;
    // The halves meet at x = 160, the middle of the 320-wide image. A centred label would straddle
    // that line and leave ink on the right, so zero there proves the alignment.
    EXPECT_GT(left, 10);
    EXPECT_EQ(right, 0);
}

} // namespace
