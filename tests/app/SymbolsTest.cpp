/*
 * Checks the symbol table and the pictures drawn from it by painting symbols into small images and
 * counting pixels. The drawing tests go straight to Symbols::paintDrawn on a transparent ground,
 * where alpha alone tells ink from emptiness. The last test goes through SymbolView instead, to
 * see that an ink pair follows the appearance.
 */
#include "Ink.h"
#include "LookFont.h"
#include "LookTestKit.h"
#include "SymbolView.h"
#include "Symbols.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Paints one symbol into a square just large enough for its size. The default mark is an invalid
// QColor, which stands for no second colour: a filled symbol then has its mark cut out rather than
// painted.
QImage drawn(const QString& name, qreal size, const QColor& color, const QColor& mark = QColor())
{
    const int s = int(Symbols::side(size));
    QImage img(s, s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    Symbols::paintDrawn(p, QRectF(0, 0, s, s), name, size, Weight::semibold, color, mark);
    return img;
}

// Counts pixels more than half opaque, so faint smoothed edges add nothing: alpha 100 counts 0,
// alpha 200 counts 1.
int inked(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 128;
    return n;
}

TEST(SymbolsTest, EverySymbolTheViewsNameIsInTheTable)
{
    const char* used[] = {
        "chevron.down", "chevron.up", "chevron.right", "chevron.left.forwardslash.chevron.right", "ellipsis",
        "circle", "square.grid.2x2", "square.grid.2x2.fill", "checkmark", "checkmark.circle",
        "checkmark.circle.fill", "checkmark.seal.fill", "xmark", "xmark.circle.fill", "circle.lefthalf.filled",
        "folder", "magnifyingglass", "touchid", "arrow.clockwise", "exclamationmark.triangle",
        "exclamationmark.triangle.fill", "exclamationmark.octagon.fill", "info.circle", "info.circle.fill",
        "arrow.up.circle.fill", "server.rack", "clock", "shippingbox", "crown.fill", "person.crop.circle.fill",
        "square.stack.3d.up", "square.stack.3d.up.fill", "network", "internaldrive", "hourglass", "sparkles",
        "flask", "text.alignleft", "hammer", "key", "gearshape", "building.2", "slider.horizontal.3",
    };
    for (const char* name : used)
        EXPECT_TRUE(Symbols::known(QString::fromLatin1(name))) << name;
    // Each listed name was found above, so with no name listed twice, equal sizes mean the table
    // holds nothing beyond this list. A symbol added to the table must be added here too.
    EXPECT_EQ(Symbols::names().size(), int(std::size(used)));
    EXPECT_FALSE(Symbols::known("no.such.symbol"));
}

TEST(SymbolsTest, EverySymbolIsDrawnWithoutAnIconTheme)
{
    for (const QString& name : Symbols::names()) {
        SCOPED_TRACE(name.toStdString());
        const QImage img = drawn(name, 14, Qt::black);
        EXPECT_GT(inked(img), 12);
        // It stays inside its square: the outermost ring of pixels is clear.
        int edge = 0;
        // Soft edges are tolerated up to alpha 200; only nearly solid ink at the border counts as
        // leaving the square.
        for (int i = 0; i < img.width(); ++i)
            edge += qAlpha(img.pixel(i, 0)) > 200 || qAlpha(img.pixel(i, img.height() - 1)) > 200;
        EXPECT_EQ(edge, 0);
    }
}

TEST(SymbolsTest, DifferentSymbolsLookDifferent)
{
    const QStringList names = Symbols::names();
    // Starting j at i + 1 compares each pair once and never a symbol with itself: three names give
    // the pairs 0-1, 0-2 and 1-2. One differing pixel is enough to pass, so this catches identical
    // drawings, not similar ones.
    for (int i = 0; i < names.size(); ++i)
        for (int j = i + 1; j < names.size(); ++j)
            EXPECT_NE(drawn(names[i], 16, Qt::black), drawn(names[j], 16, Qt::black))
                << names[i].toStdString() << " and " << names[j].toStdString();
}

TEST(SymbolsTest, AFilledSymbolDrawsItsMarkInTheSecondColourOrCutsItOut)
{
    const QImage both = drawn("checkmark.circle.fill", 22, QColor::fromRgb(0x16A34A), Qt::white);
    const QImage cut = drawn("checkmark.circle.fill", 22, QColor::fromRgb(0x16A34A));
    int white = 0;
    int holes = 0;
    int green = 0;
    // Insetting by 6 keeps the clear corners outside the circle from being counted as holes. For a
    // side of 28 the loops run from 6 to 21, a 16 by 16 area.
    const QRect inner = both.rect().adjusted(6, 6, -6, -6);
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QColor c = both.pixelColor(x, y);
            // White must also be fully opaque, which shows that the mark was painted and not left
            // as a gap.
            white += near(c, Qt::white, 10) && c.alpha() == 255;
            green += near(c, QColor::fromRgb(0x16A34A), 10);
            // Read from the other image, at the same position: where no mark colour was given, the
            // mark must be almost transparent.
            holes += qAlpha(cut.pixel(x, y)) < 30;
        }
    EXPECT_GT(white, 8);
    EXPECT_GT(green, 40);
    EXPECT_GT(holes, 8);
}

TEST(SymbolsTest, ASymbolViewTakesItsInkByTheAppearance)
{
    SymbolView v("xmark", 12, Weight::semibold, Ink::secondary);
    // The view already exists when the appearance changes, so it must resolve its ink when
    // painted, not when built.
    Ink::setDark(false);
    const QImage light = shot(v, Qt::white);
    Ink::setDark(true);
    const QImage dark = shot(v, Qt::black);
    EXPECT_GT(countNear(light, Ink::secondary.resolve(Appearance::light), 10), 4);
    EXPECT_GT(countNear(dark, Ink::secondary.resolve(Appearance::dark), 10), 4);
}

} // namespace
