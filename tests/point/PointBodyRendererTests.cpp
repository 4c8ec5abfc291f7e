// Without any display the offscreen platform cannot make a GL context: the "no graphics
// device" case, in which the painted fallback body is drawn.
#include "PointBodyRenderer.h"
#include "PointMiniImages.h"
#include "PointShadowLayer.h"
#include "PointView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

TEST(PointBodyRendererWithoutDevice, WarmStillCompletesExactlyOnceOnTheMainThread)
{
    int calls = 0;
    QThread* calledOn = nullptr;
    PointBodyRenderer::warm([&] {
        ++calls;
        calledOn = QThread::currentThread();
    });
    EXPECT_EQ(calls, 0);
    QElapsedTimer watchdog;
    watchdog.start();
    while (calls == 0 && watchdog.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, QCoreApplication::instance()->thread());
}

TEST(PointBodyRendererWithoutDevice, GivesNoImageAndSmallPointsNeverFillTheCache)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    EXPECT_FALSE(renderer.available());
    PointBodyFrame frame;
    frame.side = 44;
    frame.centre = {22, 22};
    frame.radius = 20;
    EXPECT_TRUE(renderer.image(frame).isNull());
    EXPECT_TRUE(renderer.targetSides().empty());

    PointMiniImages::images().clear();
    EXPECT_TRUE(PointMiniImages::image(frame).isNull());
    PointView mini(PointState::running(), QColor(0x14, 0xB8, 0xA6), 36);
    mini.grab();
    EXPECT_TRUE(PointMiniImages::images().isEmpty());
}

TEST(PointBodyRendererWithoutDevice, EveryPointDrawsThePaintedBody)
{
    for (double size : {360.0, 132.0}) {
        PointView view(PointState::running(), QColor(0x2A, 0x40, 0xD6), size);
        QImage shot(view.size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        view.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRgb centre = shot.pixel(int(size / 2), int(size / 2));
        // An opaque disc lit in the accent's blue from below, and clear corners.
        EXPECT_EQ(qAlpha(centre), 255) << size;
        EXPECT_GT(qBlue(centre), qRed(centre) + 20) << size;
        EXPECT_EQ(qAlpha(shot.pixel(1, 1)), 0) << size;
    }
}

TEST(PointShadowLayer, TheShadowIsReallyBlurredAroundWhatTheLayerDraws)
{
    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        drawWithShadow(painter, QRectF(40, 40, 20, 20), QColor(0, 0, 255, 178), 10,
                       [](QPainter& layer) { layer.fillRect(QRectF(40, 40, 20, 20), Qt::white); });
    }
    // The square itself is drawn over its shadow.
    EXPECT_EQ(canvas.pixel(50, 50), qRgba(255, 255, 255, 255));
    // Beside it the blue shadow fades out with distance, and nothing reaches far away.
    const int near = qAlpha(canvas.pixel(62, 50));
    const int farther = qAlpha(canvas.pixel(68, 50));
    EXPECT_GT(near, 40);
    EXPECT_GT(near, farther);
    EXPECT_GT(farther, 0);
    EXPECT_EQ(qRed(canvas.pixel(62, 50)), 0);
    EXPECT_GT(qBlue(canvas.pixel(62, 50)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(90, 50)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(5, 5)), 0);
}
