/*
 * Checks the small ring symbol used as an icon: its proportions, the parts drawn for each state,
 * its legibility as a tray pixmap, and the object that announces a new icon. The first tests work
 * on exact measures and recorded operations, the pixmap test on real pixels, and the last on
 * emitted signals.
 */
#include "PointGlyph.h"

#include "RecordingPainter.h"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

TEST(PointGlyph, MeasuresFollowTheShorterSide)
{
    struct Case {
        QSizeF canvas;
        double ring, line, dot, arc, arcLine;
        QPointF centre;
    };
    // Measures scale with the shorter side: for 16, the ring is 0.34 × 16 = 5.44. Line width has a
    // floor of 1.25, which takes effect at 10, where 0.085 × 10 would be 0.85; the arc's line
    // stays 1.1 times that, 1.375. A wide canvas changes the centre alone.
    for (const Case& c : {Case{{16, 16}, 5.44, 1.36, 2.72, 7.6, 1.496, {8, 8}},
                          Case{{10, 10}, 3.4, 1.25, 1.7, 4.75, 1.375, {5, 5}},
                          Case{{30, 16}, 5.44, 1.36, 2.72, 7.6, 1.496, {15, 8}}}) {
        const PointGlyph::Shape s = PointGlyph::shape(c.canvas);
        EXPECT_NEAR(s.ringRadius, c.ring, 1e-9);
        EXPECT_NEAR(s.line, c.line, 1e-9);
        EXPECT_NEAR(s.dotRadius, c.dot, 1e-9);
        EXPECT_NEAR(s.arcRadius, c.arc, 1e-9);
        EXPECT_NEAR(s.arcLine, c.arcLine, 1e-9);
        EXPECT_EQ(s.centre, c.centre);
    }
}

TEST(PointGlyph, DrawsTheRingAloneOrWithItsDotAndArc)
{
    struct Case {
        bool running, needsYou;
        std::size_t ops;
    };
    for (const Case& c : {Case{false, false, 1}, Case{true, false, 2}, Case{false, true, 2},
                          Case{true, true, 3}}) {
        RecordingDevice device(16);
        QPainter painter(&device);
        PointGlyph{c.running, c.needsYou}.paint(painter, QSizeF(16, 16), Qt::black);
        painter.end();
        const auto& ops = device.ops();
        ASSERT_EQ(ops.size(), c.ops);
        EXPECT_EQ(ops[0].kind, RecordedOp::Kind::ellipse);
        EXPECT_NEAR(ops[0].rect.width(), 2 * 5.44, 1e-9);
        EXPECT_NEAR(ops[0].pen.widthF(), 1.36, 1e-9);
        if (c.needsYou) {
            // The arc is drawn last, after the ring and the optional dot.
            const RecordedOp& arc = ops.back();
            ASSERT_EQ(arc.kind, RecordedOp::Kind::path);
            EXPECT_NEAR(arc.pen.widthF(), 1.496, 1e-9);
            EXPECT_EQ(arc.pen.capStyle(), Qt::RoundCap);
            // From −80° to −10° on the radius 7.6, at the upper right.
            const QPointF first = arc.path.elementAt(0);
            const QPointF last = arc.path.elementAt(arc.path.elementCount() - 1);
            EXPECT_NEAR(std::atan2(first.y() - 8, first.x() - 8), -80 * M_PI / 180, 1e-9);
            EXPECT_NEAR(std::atan2(last.y() - 8, last.x() - 8), -10 * M_PI / 180, 1e-9);
            EXPECT_NEAR(std::hypot(first.x() - 8, first.y() - 8), 7.6, 1e-9);
        }
    }
}

TEST(PointGlyph, TrayPixmapsReadOnLightAndDarkPanels)
{
    const QImage image = PointGlyph{true, false}.pixmap(16, 2).toImage();
    EXPECT_EQ(image.width(), 32);
    // The dot's middle is the light ink; just outside the ring lies its dark edge.
    const QRgb dot = image.pixel(16, 16);
    EXPECT_GT(qRed(dot), 200);
    // For a 16 canvas the ring's outer edge lies at 8 − 5.44 − 0.68 = 1.88, or 3.76 pixels at
    // scale 2. Row 3 therefore lies mostly outside the ring, where the dark edge shows.
    const QRgb edge = image.pixel(16, 3);
    EXPECT_GT(qAlpha(edge), 30);
    EXPECT_LT(qRed(edge), 100);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);

    const QIcon icon = PointGlyph{}.icon();
    for (int side : {16, 22, 24, 32, 48})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
}

TEST(PointGlyphIcon, IsMadeAgainOnlyWhenWhatItShowsChanges)
{
    PointGlyphIcon glyph;
    QSignalSpy spy(&glyph, &PointGlyphIcon::iconChanged);
    // These are the values a new object already has, so setting them must not emit.
    glyph.set(false, false);
    EXPECT_EQ(spy.count(), 0);
    glyph.set(true, false);
    // The repeated call has to stay silent, otherwise the count would be 2.
    glyph.set(true, false);
    EXPECT_EQ(spy.count(), 1);
    glyph.set(true, true);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(glyph.glyph().needsYou);
}
