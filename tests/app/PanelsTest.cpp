/*
 * Draws the panel, row, divider and card widgets onto a known ground and checks single pixels of
 * the picture, with a small tolerance where colours are mixed. Appearance is shared state in Ink,
 * so a test sets it before the shot that depends on it and resolves the expected colour for the
 * same appearance. One test sends a click instead of taking a picture.
 */
#include "CardStyle.h"
#include "FloatingPanel.h"
#include "Ink.h"
#include "LookTestKit.h"
#include "PanelDivider.h"
#include "PanelRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using PanelsTest = LookTest;

TEST_F(PanelsTest, AFloatingPanelIsItsGroundWithAHairlineAndAShadowBelow)
{
    Ink::setDark(false);
    FloatingPanel panel(12);
    // The margins are the room the shadow needs around the shape.
    const QMargins room = panel.contentsMargins();
    EXPECT_GT(room.bottom(), room.top()) << "the shadow falls down";
    const QSize shape(220, 120);
    // The margins are added to the wanted shape, so shapeRect() must come out at exactly 220 by
    // 120.
    const QImage img = shot(panel, Qt::white, shape + QSize(room.left() + room.right(), room.top() + room.bottom()));
    const QRect r = panel.shapeRect();
    EXPECT_EQ(r.size(), shape);
    EXPECT_COLOR_NEAR(img.pixelColor(r.center()), Panel::ground.resolve(Appearance::light), 1);
    // The hairline: at the top edge, between the ground and the line colour.
    const QColor edge = img.pixelColor(r.center().x(), r.top());
    EXPECT_LT(edge.red(), Panel::ground.resolve(Appearance::light).red());
    // Below the panel the ground is shaded; above it only faintly.
    const QColor below = img.pixelColor(r.center().x(), r.bottom() + 8);
    const QColor above = img.pixelColor(r.center().x(), r.top() - 8);
    // On white, 255, the shadow must take off more than 20 at eight points below the panel.
    EXPECT_LT(below.red(), 235);
    EXPECT_GT(above.red(), below.red());
}

TEST_F(PanelsTest, APanelRowIsAtLeastItsHeightAndShowsThePressOnlyWhilePressed)
{
    PanelRow row("Settings...");
    EXPECT_EQ(row.sizeHint().height(), 26);
    PanelRow tall("Company", 44);
    EXPECT_EQ(tall.sizeHint().height(), 44);

    Ink::setDark(false);
    const QColor ground = Panel::ground.resolve(Appearance::light);
    const QSize size(220, 26);
    const QImage idle = shot(row, ground, size);
    // Right of the text at half height: an idle row lets the ground through unchanged.
    EXPECT_COLOR_NEAR(idle.pixelColor(200, 13), ground, 0);
    row.setDown(true);
    const QImage pressed = shot(row, ground, size);
    EXPECT_COLOR_NEAR(pressed.pixelColor(200, 13), blend(SystemInk::accent.resolve(Appearance::light), ground, 0.25), 2);
    // The text starts 10 points in.
    int firstInk = -1;
    // Goes column by column from the left. The inner break leaves only the y loop; the outer one
    // ends because firstInk is no longer negative. With no dark pixel it stays -1 and fails the
    // check below.
    for (int x = 0; x < 40 && firstInk < 0; ++x)
        for (int y = 0; y < 26; ++y)
            if (idle.pixelColor(x, y).red() < 150) {
                firstInk = x;
                break;
            }
    // The span from 10 to 12 leaves room for the blank beside the first letter.
    EXPECT_GE(firstInk, 10);
    EXPECT_LE(firstInk, 12);
}

TEST_F(PanelsTest, ARowWithItsOwnLabelTakesTheClickOnTheLabelToo)
{
    auto* label = new QWidget;
    auto* lay = new QHBoxLayout(label);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new QLabel("Quit"));
    lay->addStretch();
    lay->addWidget(new QLabel(QString::fromUtf8("\xE2\x8C\x98Q")));
    PanelRow row(label, 26);
    row.resize(260, 26);
    row.show();
    QSignalSpy clicked(&row, &QAbstractButton::clicked);
    const QPoint onLabel = label->mapTo(&row, label->rect().center());
    // Finds the widget a real pointer would hit, or null when the children let the mouse through.
    // Clicking the row directly would pass even if the label swallowed the click.
    QWidget* hit = row.childAt(onLabel);
    QTest::mouseClick(hit ? hit : &row, Qt::LeftButton, {}, hit ? hit->mapFrom(&row, onLabel) : onLabel);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(PanelsTest, ThePanelDividerIsAHairlineInsetTenPoints)
{
    Ink::setDark(true);
    PanelDivider d;
    const QColor ground = Panel::ground.resolve(Appearance::dark);
    const QImage img = shot(d, ground, QSize(200, d.sizeHint().height()));
    EXPECT_GE(img.height(), 10);
    // x = 5 lies within the inset of ten points, at the same height where x = 100 meets the line.
    EXPECT_COLOR_NEAR(img.pixelColor(5, 5), ground, 0) << "inset from the side";
    EXPECT_FALSE(near(img.pixelColor(100, 5), ground, 1)) << "the line";
    // Near the top and the bottom there is only ground, so the line does not fill the height.
    EXPECT_COLOR_NEAR(img.pixelColor(100, 1), ground, 0);
    EXPECT_COLOR_NEAR(img.pixelColor(100, img.height() - 2), ground, 0);
}

TEST_F(PanelsTest, ACardIsTheControlBackgroundWithASoftShadow)
{
    CardStyle card;
    const QMargins room = card.contentsMargins();
    // Taken before setDark(false), and compared with the dark colour: the test relies on starting
    // in the dark.
    const QImage dark = shot(card, QColor::fromRgb(0x0E0E12), QSize(300, 200));
    const QRect r = card.shapeRect();
    EXPECT_EQ(r, QRect(0, 0, 300, 200).marginsRemoved(room));
    EXPECT_COLOR_NEAR(dark.pixelColor(r.center()), SystemInk::controlBackground.resolve(Appearance::dark), 1);
    Ink::setDark(false);
    const QImage light = shot(card, Qt::white, QSize(300, 200));
    // The light card is white on white, so the shadow checked next is what sets it off.
    EXPECT_COLOR_NEAR(light.pixelColor(r.center()), QColor(Qt::white), 1);
    EXPECT_LT(light.pixelColor(r.center().x(), r.bottom() + 8).red(), 255);
}

} // namespace
