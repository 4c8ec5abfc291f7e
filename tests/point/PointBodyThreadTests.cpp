// The body thread with a stand-in renderer: no graphics device needed.
#include "PointBodyFrame.h"
#include "PointBodyThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QSemaphore>
#include <QTimer>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

PointBodyFrame frameOfSide(int side)
{
    PointBodyFrame frame;
    frame.side = side;
    frame.radius = float(side) / 3;
    return frame;
}

QImage pictureOfSide(int side)
{
    QImage image(side, side, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(0x20, 0x40, 0x80));
    return image;
}

// A renderer that waits at a gate for each frame and records which frames it drew.
struct GatedRender {
    QSemaphore started;
    QSemaphore gate;
    QMutex lock;
    std::vector<int> sides;

    PointBodyThread::Render render()
    {
        return [this](const PointBodyFrame& frame) {
            started.release();
            gate.acquire();
            QMutexLocker locked(&lock);
            sides.push_back(frame.side);
            return pictureOfSide(frame.side);
        };
    }
};

// Runs the event loop until `done` holds, for at most 30 s; whether it came to hold.
template<typename Done> bool spinUntil(Done done)
{
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(PointBodyThread, ASlowBodyDoesNotHoldTheMainThread)
{
    GatedRender slow;
    PointBodyThread thread(slow.render());
    int finished = 0;
    QObject::connect(&thread, &PointBodyThread::finished, [&] { ++finished; });

    thread.request(frameOfSide(40));
    ASSERT_TRUE(slow.started.tryAcquire(1, 30000));
    // While the body is under way the main thread keeps answering its events.
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    ASSERT_TRUE(spinUntil([&] { return timerRan; }));
    EXPECT_TRUE(thread.busy());
    EXPECT_TRUE(thread.newest().isNull());
    EXPECT_EQ(finished, 0);

    slow.gate.release();
    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));
    EXPECT_FALSE(thread.busy());
    EXPECT_EQ(thread.newest(), pictureOfSide(40));
    EXPECT_EQ(thread.newestFrame(), frameOfSide(40));

    // The frame already shown is not drawn again.
    thread.request(frameOfSide(40));
    EXPECT_FALSE(thread.busy());
}

TEST(PointBodyThread, OnlyTheNewestWishIsDrawnNextAndTheLastBodyStaysShownMeanwhile)
{
    GatedRender slow;
    PointBodyThread thread(slow.render());
    int finished = 0;
    QObject::connect(&thread, &PointBodyThread::finished, [&] { ++finished; });

    thread.request(frameOfSide(30));
    ASSERT_TRUE(slow.started.tryAcquire(1, 30000));
    thread.request(frameOfSide(31));
    thread.request(frameOfSide(32));
    slow.gate.release();
    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));
    EXPECT_EQ(thread.newestFrame(), frameOfSide(30));
    // The next body is under way and the one finished stays shown.
    ASSERT_TRUE(slow.started.tryAcquire(1, 30000));
    EXPECT_TRUE(thread.busy());
    EXPECT_EQ(thread.newest(), pictureOfSide(30));

    slow.gate.release();
    ASSERT_TRUE(spinUntil([&] { return finished == 2; }));
    EXPECT_EQ(thread.newestFrame(), frameOfSide(32));
    EXPECT_FALSE(thread.busy());
    QMutexLocker locked(&slow.lock);
    EXPECT_EQ(slow.sides, (std::vector<int>{30, 32}));
}

TEST(PointBodyThread, AFailedRenderKeepsTheLastBody)
{
    int calls = 0;
    PointBodyThread thread([&calls](const PointBodyFrame& frame) {
        return ++calls == 1 ? pictureOfSide(frame.side) : QImage();
    });
    int finished = 0;
    QObject::connect(&thread, &PointBodyThread::finished, [&] { ++finished; });
    thread.request(frameOfSide(20));
    ASSERT_TRUE(spinUntil([&] { return finished == 1; }));
    thread.request(frameOfSide(21));
    ASSERT_TRUE(spinUntil([&] { return finished == 2; }));
    EXPECT_EQ(thread.newest(), pictureOfSide(20));
    EXPECT_EQ(thread.newestFrame(), frameOfSide(20));
}
