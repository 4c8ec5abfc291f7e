#pragma once

#include "PointFrameValues.h"
#include "PointPalette.h"
#include "PointState.h"

#include <QColor>

#include <array>
#include <optional>

// The animation state machine of one orb. It turns a view's inputs into the values of any instant,
// easing every change of state. Times are seconds since 2001-01-01 00:00:00 UTC (see PointTime.h);
// −99 stands for a moment that never happened. Main thread only.
class PointMotion {
public:
    static constexpr int channelCount = 15;
    using Channels = std::array<double, channelCount>;

    // Easing rate of each channel, per second: energy, alive, shell, cool, halo, run, change,
    // cue, working, then the six step segments.
    static constexpr Channels rates{2.6, 1.6, 2.2, 2.6, 3.5, 1.4, 3.0, 3.0, 3.0,
                                    9.0, 9.0, 9.0, 9.0, 9.0, 9.0};

    PointMotion() = default;

    void setPalette(const QColor& accent);
    void sync(const PointState& state, bool change, double hold, int nudge, bool light, double now);

    // Not a pure read: remembers the cue colour shown.
    PointFrameValues values(double t);
    // The current state as if reached long ago, seen at x; leaves the motion as it was.
    PointFrameValues settled(double x);
    double displayedHold(double t) const;
    // Seconds until the next frame should be drawn.
    double interval(double t) const;

    // The channel targets of a state at time t, with the current change flag and step start.
    Channels targets(const PointState& state, double t) const;

    int epoch() const { return m_epoch; }
    const PointState& state() const { return m_state; }
    bool changeFlag() const { return m_changeFlag; }
    bool light() const { return m_light; }
    const PointPalette& palette() const { return m_palette; }

private:
    PointState m_state = PointState::stopped();
    bool m_changeFlag = false;
    bool m_started = false;
    double m_t0 = 0;
    Channels m_snap{};
    Channels m_snapTargets{};
    double m_flowBase = 37;
    double m_workBase = 0;
    double m_stepStart = 0;
    double m_stateStart = 0;
    double m_tPress = -99;
    double m_tDone = -99;
    double m_tStopped = -99;
    double m_tNudge = -99;
    std::array<double, 6> m_locks{-99, -99, -99, -99, -99, -99};
    PointRGB m_lastCue{1.0, 0.69, 0.2};
    double m_heldHigh = -99;
    double m_holdSeen = 0;
    double m_releaseFrom = 0;
    double m_releaseAt = -99;
    int m_nudgeSeen = 0;
    double m_busyUntil = 0;
    PointPalette m_palette{PointPalette::fallbackAccent};
    std::optional<QColor> m_paletteSource;
    bool m_light = false;
    int m_epoch = 0;
};

// Frame times for a view's timeline: one instant after another, spaced by the motion's interval.
struct PointSchedule {
    PointMotion* motion = nullptr;

    // An endless sequence of frame times.
    struct Entries {
        PointMotion* motion = nullptr;
        double upcoming = 0;

        // The upcoming time; then moves it on by the interval wanted at that time.
        double next();
    };

    Entries entries(double from) const { return {motion, from}; }
};
