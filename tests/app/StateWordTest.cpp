/*
 * Checks how a look, a word with four flags, becomes a colour, a weight, a width and finally
 * painted pixels. The table test calls the plain rules directly; the others paint a StateWord into
 * an image and search it for pixels close to the expected ink. Ink holds one appearance for the
 * whole process, so a test that turns it must do so before the shot it wants to affect. Tests that
 * expect dark values without setting them rely on dark being in force when they start.
 */
#include "Ink.h"
#include "LookFont.h"
#include "LookTestKit.h"
#include "LitDot.h"
#include "StateWord.h"
#include "WordLook.h"

#include <gtest/gtest.h>

namespace {

using StateWordTest = LookTest;

// For a look that is only running, wordColor gives the secondary ink and just the name's weight
// rises to medium. The green appears in StateWord itself, as the next test shows. An ask outranks
// a failure: with both flags set the colour is amber, not red.
TEST_F(StateWordTest, WordColourAndNameWeightFollowWhatThePresenceSays)
{
    struct Case {
        const char* what;
        WordLook look;
        InkPair color;
        QFont::Weight weight;
    };
    // The four flags are positional. As the rows use them they stand for running, asks, the point
    // needs the user, and failed, so a new flag in the look must be added at the right place in
    // each row.
    const Case cases[] = {
        {"stopped", {"Stopped", false, false, false, false}, Ink::secondary, Weight::regular},
        {"running plainly", {"Running", true, false, false, false}, Ink::secondary, Weight::medium},
        {"asks the user", {"Confirm in browser", false, true, true, false}, Ink::amber, Weight::regular},
        {"asks while running", {"Approval ended", false, true, false, false}, Ink::amber, Weight::regular},
        {"point needs you", {"Needs you", false, false, true, false}, Ink::amber, Weight::regular},
        {"failed start", {"Could not start", false, false, false, true}, Ink::red, Weight::regular},
        {"failed but asks: the ask wins", {"Could not connect", false, true, false, true}, Ink::amber, Weight::regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wordColor(c.look), c.color);
        EXPECT_EQ(nameWeight(c.look), c.weight);
    }
}

// Pixels of the dot's centre, by the word's baseline.
QPoint dotCentre(const StateWord& w)
{
    // The metrics must come from the same medium font that measures the running word, or the
    // computed baseline drifts away from the painted one.
    const QFontMetricsF fm(lookFont(w.fontSize(), Weight::medium));
    // Centres the text line in the widget, then goes down by the ascent. With height 20, ascent 12
    // and descent 3 the baseline is (20 - 15) / 2 + 12 = 14.5; at font size 12.5 the dot's centre
    // lies 3.375 higher, at 11.125, which is cut to pixel row 11.
    const qreal baseline = (w.height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    return QPoint(int(LitDot::glowReach() + 3), int(baseline - 0.27 * w.fontSize()));
}

TEST_F(StateWordTest, ARunningCompanyShowsTheLitDotAndTheWordInGreen)
{
    StateWord w(12.5);
    w.setLook({"Running", true, false, false, false});
    EXPECT_EQ(w.shownWord(), "Running");
    EXPECT_TRUE(w.dotShown());
    EXPECT_EQ(w.shownColor(), Ink::green);
    const QImage img = shot(w, QColor::fromRgb(0x0E0E12));
    EXPECT_COLOR_NEAR(img.pixelColor(dotCentre(w)), Ink::green.resolve(Appearance::dark), 4);
    // The word itself is green too: plenty of green pixels right of the dot.
    int green = 0;
    // The scan starts beyond the 6.5 wide disc, so the disc's own green can't satisfy the count.
    for (int y = 0; y < img.height(); ++y)
        for (int x = int(LitDot::glowReach()) + 12; x < img.width(); ++x)
            green += near(img.pixelColor(x, y), Ink::green.resolve(Appearance::dark), 10);
    EXPECT_GT(green, 10);
    // Room for the glow, the dot, 5 points, then the word.
    const qreal word = QFontMetricsF(lookFont(12.5, Weight::medium)).horizontalAdvance("Running");
    // The width is rounded up so the last letter keeps its room: a reach of 6 and a word of 47.2
    // give 64.7, hence 65.
    EXPECT_EQ(w.sizeHint().width(), int(std::ceil(LitDot::glowReach() + 6.5 + 5 + word)));
}

// The dot's glow is whole (it fades out inside the word's bounds, not cut at its edge) and is
// blurred once per size and colour, not on every paint.
TEST_F(StateWordTest, TheLitDotsGlowIsWholeAndBlurredOnce)
{
    StateWord w(12.5);
    w.setLook({"Running", true, false, false, false});
    for (const bool dark : {true, false}) {
        Ink::setDark(dark);
        const QImage first = shot(w, dark ? QColor::fromRgb(0x0E0E12) : QColor::fromRgb(0xF3F4F6));
        // Read after the first shot, which may still have to blur for this colour. Only the second
        // shot is measured, so blurs done by earlier tests don't matter.
        const int blurs = LitDot::blurred();
        const QImage again = shot(w, dark ? QColor::fromRgb(0x0E0E12) : QColor::fromRgb(0xF3F4F6));
        EXPECT_EQ(LitDot::blurred(), blurs) << "the dot was blurred again";
        EXPECT_EQ(first, again);
        // At the leading edge, level with the dot, nothing of the glow is left to cut.
        const QColor ground = dark ? QColor::fromRgb(0x0E0E12) : QColor::fromRgb(0xF3F4F6);
        const QPoint c = dotCentre(w);
        EXPECT_COLOR_NEAR(first.pixelColor(0, c.y()), ground, 3);
        // Between the edge and the disc the glow shows.
        const QColor glow = first.pixelColor(c.x() - 4, c.y());
        // The sampled pixel is four left of the centre, just outside the disc, so a difference
        // from the ground can only come from the glow.
        EXPECT_FALSE(near(glow, ground, 6)) << "no glow beside the dot";
    }
    // The loop ends in light, and the appearance outlives this test's widget.
    Ink::setDark(true);
}

TEST_F(StateWordTest, AWordThatAsksIsAmberAFailureRedAndNeitherHasTheDot)
{
    struct Case {
        WordLook look;
        InkPair color;
    };
    for (const Case& c : {Case{{"Confirm in browser", false, true, true, false}, Ink::amber},
                          Case{{"Could not start", false, false, false, true}, Ink::red},
                          Case{{"Stopped", false, false, false, false}, Ink::secondary}}) {
        SCOPED_TRACE(c.look.word.toStdString());
        StateWord w(12.5);
        w.setLook(c.look);
        EXPECT_FALSE(w.dotShown());
        Ink::setDark(false);
        const QImage img = shot(w, Qt::white);
        EXPECT_GT(countNear(img, c.color.resolve(Appearance::light), 12), 8);
        // The tolerance is wide on purpose: even a blended, greenish edge pixel counts as a trace
        // of the dot.
        EXPECT_EQ(countNear(img, Ink::green.resolve(Appearance::light), 30), 0);
        const qreal word = QFontMetricsF(lookFont(12.5, Weight::regular)).horizontalAdvance(c.look.word);
        // Without a dot no room is kept for glow or gap; the width is the regular weight word
        // alone, rounded up.
        EXPECT_EQ(w.sizeHint().width(), int(std::ceil(word)));
    }
}

// One widget is painted twice on the same black ground with only the appearance changed between.
// The colour must therefore be resolved again for the second paint; a colour fixed in setLook
// would leave the dark red in the second image.
TEST_F(StateWordTest, TurningTheAppearanceRepaintsInTheOtherValue)
{
    StateWord w(13);
    w.setLook({"Could not start", false, false, false, true});
    const QImage dark = shot(w, Qt::black);
    Ink::setDark(false);
    const QImage light = shot(w, Qt::black);
    EXPECT_GT(countNear(dark, Ink::red.resolve(Appearance::dark), 12), 8);
    EXPECT_GT(countNear(light, Ink::red.resolve(Appearance::light), 12), 8);
    EXPECT_EQ(countNear(light, Ink::red.resolve(Appearance::dark), 6), 0);
}

} // namespace
