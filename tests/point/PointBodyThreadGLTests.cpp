// The body thread with its own GL context (under run-under-xvfb.sh).
#include "PointBodyFrame.h"
#include "PointBodyRenderer.h"
#include "PointBodyThread.h"
#include "PointMotion.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

TEST(PointBodyThreadGL, DrawsOnItsOwnContextTheSamePictureAsTheMainThread)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    PointBodyThread& thread = PointBodyThread::shared();
    for (const PointState& state : {PointState::running(), PointState::starting(2, 4)}) {
        PointMotion motion;
        motion.setPalette(QColor(0x14, 0xB8, 0xA6));
        motion.sync(state, false, 0, 0, false, 0);
        const PointFrameValues v = motion.settled(0);
        const PointGeometry g{360, 180, 180, 108};
        const PointBodyFrame frame = pointBodyFrame(v, PointFrameColors(motion.palette(), v.cool), g,
                                                    false, pointBodyFittedScale(v, g, 0.5))
                                         .frame;
        thread.request(frame);
        QDeadlineTimer deadline(30000);
        while ((thread.busy() || thread.newestFrame() != frame) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(thread.newestFrame(), frame);
        const QImage here = renderer.image(frame);
        ASSERT_FALSE(here.isNull());
        EXPECT_EQ(thread.newest(), here);
    }
}

TEST(PointBodyThreadGL, OnlyALargeBodyOfASoftwareRendererGoesToTheThread)
{
    PointBodyRenderer& renderer = PointBodyRenderer::shared();
    ASSERT_TRUE(renderer.available());
    // Under Xvfb the context is Mesa's software renderer: the big orb's body at half size on a 1×
    // screen stays on the main thread, at a 2× screen's size it does not.
    ASSERT_TRUE(renderer.software());
    EXPECT_FALSE(renderer.slowAt(120));
    EXPECT_TRUE(renderer.slowAt(238));
}
