#pragma once

#include "PointSwitchPresence.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <optional>

// The time and the timers the switch's rules run on; tests give a clock they move by hand.
class PointSwitchClock {
public:
    virtual ~PointSwitchClock() = default;
    // Seconds on a clock that only moves forward.
    virtual double now() = 0;
    // Runs `work` once, `seconds` from now, on the main thread; 0 means the next turn.
    virtual void after(double seconds, std::function<void()> work) = 0;
};

// The real clock: a monotonic timer and the event loop's single-shot timers.
class PointSwitchSystemClock : public PointSwitchClock {
public:
    PointSwitchSystemClock();
    double now() override;
    void after(double seconds, std::function<void()> work) override;

private:
    QElapsedTimer m_timer;
};

// The press-and-hold rules of the point's switch, apart from any widget: what a press, a
// release, a key or an accessibility action reports (click, nudge or a completed hold), how the
// hold ring fills, and how presence changes and a window losing focus end a press.
class PointSwitchLogic {
public:
    // Seconds of pressing that complete a hold, and before the ring starts to fill.
    static constexpr double holdSeconds = 1.0;
    static constexpr double holdDelay = 0.12;
    // A release before this is a click (or a nudge) even where a hold would act.
    static constexpr double clickSeconds = 0.35;

    struct Owner {
        std::function<void()> click;
        // Awaited once per completed hold: call `done` when the stop has finished.
        std::function<void(std::function<void()> done)> stop;
        std::function<void()> nudge;
    };

    // `changed` is called whenever the hold fill or the nudge count changes.
    PointSwitchLogic(PointSwitchClock& clock, Owner owner, std::function<void()> changed = {});
    ~PointSwitchLogic();

    // A new presence; when what a hold does changes, the press in progress is abandoned.
    void setPresence(const PointSwitchPresence& presence);
    const PointSwitchPresence& presence() const { return m_presence; }

    // The pointer went down, or moved while down.
    void pressChanged();
    // The pointer came up.
    void pressReleased();
    // The press ended without a release (the system took it away).
    void pressCancelled();

    // Space, Return or the accessibility default action: never starts a hold.
    void activate();
    // The accessibility action "Stop" or "Cancel": completes a hold without a press.
    void holdAction();
    // A window of the application stopped being the active one.
    void windowResignedKey();
    // The switch went away.
    void disappeared();

    double hold() const { return m_hold; }
    // How the last change of the fill is shown, in seconds of ease-out back to it: 0.25 for a
    // released or abandoned press, 0.3 for a finished stop, 0 (at once) for anything else.
    double holdEase() const { return m_holdEase; }
    static constexpr double releaseEase = 0.25;
    static constexpr double drainEase = 0.3;
    int nudges() const { return m_nudges; }
    bool pressing() const { return m_pressing; }
    bool pressed() const { return m_pressedAt.has_value(); }
    bool stopping() const { return m_stopping; }
    bool spent() const { return m_spent; }
    bool holdRunning() const { return m_holding != 0; }

private:
    void shortPress();
    void beginHold();
    void holdStep(int task, double start);
    void finish();
    void reset();
    void cancelPress();
    void setHold(double hold, double ease = 0);
    void pressingEnded();
    std::function<void()> guarded(std::function<void()> work);

    PointSwitchClock& m_clock;
    Owner m_owner;
    std::function<void()> m_changed;
    PointSwitchPresence m_presence;

    double m_hold = 0;
    double m_holdEase = 0;
    bool m_pressing = false;
    std::optional<double> m_pressedAt;
    int m_holding = 0;      // the running hold task, 0 for none
    int m_lastTask = 0;
    bool m_stopping = false;
    bool m_spent = false;
    int m_nudges = 0;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};
