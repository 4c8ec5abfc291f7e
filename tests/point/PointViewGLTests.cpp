// The views with a real GL context (under run-under-xvfb.sh).
#include "PointBodyRenderer.h"
#include "PointMiniImages.h"
#include "PointView.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage rendered(PointView& view)
{
    QImage shot(view.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    view.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    return shot;
}

} // namespace

TEST(PointViewGL, SmallPointsShareCachedBodiesUnlessPressed)
{
    ASSERT_TRUE(PointBodyRenderer::shared().available());
    auto& cache = PointMiniImages::images();
    cache.clear();
    PointView view(PointState::running(), QColor(0x14, 0xB8, 0xA6), 132);
    rendered(view);
    ASSERT_EQ(cache.size(), 1);
    const QString key = cache.keyBegin().operator*();
    // A second point alike is served from the cache.
    PointView twin(PointState::running(), QColor(0x14, 0xB8, 0xA6), 132);
    rendered(twin);
    EXPECT_EQ(cache.size(), 1);
    EXPECT_TRUE(cache.contains(key));

    // A pressed point renders its body every frame and leaves the cache as it was.
    view.setHold(0.5);
    rendered(view);
    rendered(view);
    EXPECT_EQ(cache.size(), 1);
}

TEST(PointViewGL, TheNinetyEighthImageEmptiesTheCacheFirst)
{
    ASSERT_TRUE(PointBodyRenderer::shared().available());
    auto& cache = PointMiniImages::images();
    cache.clear();
    PointBodyFrame frame;
    frame.side = 20;
    frame.centre = {10, 10};
    frame.radius = 8;
    for (int i = 0; i < 97; ++i) {
        frame.flow = 37.0f + float(i);
        ASSERT_FALSE(PointMiniImages::image(frame).isNull());
    }
    EXPECT_EQ(cache.size(), 97);
    frame.flow = 500;
    ASSERT_FALSE(PointMiniImages::image(frame).isNull());
    EXPECT_EQ(cache.size(), 1);
    EXPECT_TRUE(cache.contains(PointMiniImages::key(frame)));
}

TEST(PointViewGL, TheBigPointDrawsTheRenderedGlass)
{
    ASSERT_TRUE(PointBodyRenderer::shared().available());
    PointView view(PointState::empty(), QColor(0x2A, 0x40, 0xD6), 360);
    const QImage shot = rendered(view);
    // The glass highlight at the upper left is far brighter than the mirrored spot below; the
    // painted fallback body has no highlight at all.
    const int R = 108;
    const QRgb highlight = shot.pixel(int(180 - 0.36 * R), int(180 - 0.47 * R));
    const QRgb below = shot.pixel(int(180 - 0.36 * R), int(180 + 0.47 * R));
    EXPECT_GT(qGray(highlight), qGray(below) + 60);
}
