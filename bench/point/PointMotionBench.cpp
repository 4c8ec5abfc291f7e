#include "PointMotion.h"

#include <benchmark/benchmark.h>

// The model's share of one animated frame: a start that just completed, with a nudge and a
// released hold still fading, so every pulse and the bloom are computed.
namespace {

constexpr double T = 788000000.0;

PointMotion busyMotion()
{
    PointMotion m;
    m.sync(PointState::stopped(), false, 0, 0, false, T - 20);
    m.sync(PointState::starting(1, 6), false, 0, 0, false, T - 3);
    m.sync(PointState::starting(4, 6), false, 0.6, 0, false, T - 1);
    m.sync(PointState::running(), true, 0, 1, false, T);
    return m;
}

void valuesPerFrame(benchmark::State& state)
{
    PointMotion m = busyMotion();
    double t = T;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.values(t));
        t += 1.0 / 60;
        if (t > T + 2)
            t = T;
    }
}
BENCHMARK(valuesPerFrame);

void settledPerFrame(benchmark::State& state)
{
    PointMotion m = busyMotion();
    double t = T;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.settled(t));
        t += 1.0 / 60;
    }
}
BENCHMARK(settledPerFrame);

// The small point makes a fresh motion for every frame it draws.
void smallPointFrame(benchmark::State& state)
{
    for (auto _ : state) {
        PointMotion m;
        m.setPalette(QColor(0x2A, 0x40, 0xD6));
        m.sync(PointState::starting(2, 4), false, 0, 0, false, 0);
        benchmark::DoNotOptimize(m.settled(0));
    }
}
BENCHMARK(smallPointFrame);

} // namespace
