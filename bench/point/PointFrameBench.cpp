// One frame of the point as the views draw it, as a share of a 60 Hz frame (16.7 ms). The GL
// benchmark needs a display with OpenGL: run it under Xvfb with Mesa, e.g.
//   tests/point/run-under-xvfb.sh build/bin/point_draw_bench   (the script wants gtest output,
//   so for a benchmark run use xvfb-run -a, or Xvfb by hand, with QT_QPA_PLATFORM=xcb).
#include "PointBodyFrame.h"
#include "PointBodyRenderer.h"
#include "PointFrameDrawing.h"
#include "PointMiniImages.h"
#include "PointMotion.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr double frameSeconds = 1.0 / 60;
constexpr double T = 788000000.0;

// A counted start at step 3 of 6 on a dark appearance, a step just reached: three glowing fills,
// a lock flash, the moving band, the gathering body.
PointMotion busyStart()
{
    PointMotion m;
    m.setPalette(QColor(0x8B, 0x5C, 0xF6));
    m.sync(PointState::stopped(), false, 0, 0, false, T - 20);
    m.sync(PointState::starting(1, 6), false, 0, 0, false, T - 6);
    m.sync(PointState::starting(3, 6), false, 0, 0, false, T - 0.2);
    return m;
}

void bigFrame(benchmark::State& state, bool gl)
{
    if (gl && !PointBodyRenderer::shared().available()) {
        state.SkipWithError("no OpenGL context: run under Xvfb with QT_QPA_PLATFORM=xcb");
        return;
    }
    PointMotion motion = busyStart();
    QImage target(360, 360, QImage::Format_ARGB32_Premultiplied);
    double t = T;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        const PointFrameValues v = motion.values(t);
        const PointFrameColors colours(motion.palette(), v.cool);
        const PointGeometry g = pointOrbGeometry(360, v);
        const PointBodyLayout body = pointBodyFrame(v, colours, g, false, 2);
        const QImage image = gl ? PointBodyRenderer::shared().image(body.frame) : QImage();
        drawPointFrame(painter, g, v, colours, false, false, false, pointCueBreath(v), image,
                       body.rect);
        painter.end();
        t += frameSeconds;
        if (t > T + 0.5)
            t = T;
    }
    state.counters["share_of_16.7ms"] = benchmark::Counter(
        double(state.iterations()) * frameSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void bigFrameGL(benchmark::State& state)
{
    bigFrame(state, true);
}

void bigFrameFallback(benchmark::State& state)
{
    bigFrame(state, false);
}

void smallFrameFromCache(benchmark::State& state)
{
    QImage target(132, 132, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        // As the small point draws: a fresh motion, settled, its body from the shared cache.
        PointMotion motion;
        motion.setPalette(QColor(0x0E, 0xA5, 0xE9));
        motion.sync(PointState::running(), false, 0, 0, false, 0);
        const PointFrameValues v = motion.settled(0);
        const PointFrameColors colours(motion.palette(), v.cool);
        const PointGeometry g = pointMiniGeometry(132);
        const PointBodyLayout body = pointBodyFrame(v, colours, g, false, 2);
        drawPointFrame(painter, g, v, colours, false, true, true, 1,
                       PointMiniImages::image(body.frame), body.rect);
    }
    state.counters["share_of_16.7ms"] = benchmark::Counter(
        double(state.iterations()) * frameSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(bigFrameGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bigFrameFallback)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(smallFrameFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
