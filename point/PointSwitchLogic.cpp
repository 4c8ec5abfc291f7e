/*
 * Turns presses, timer ticks and presence changes into clicks, nudges and stops through a few
 * shared flags. A press records its start time and, where holds apply, starts a numbered chain of
 * timer steps that fills the ring until it completes or the number changes. A completed hold calls
 * the owner's stop and stays in the stopping state until that reports back and a short wait ends,
 * or a reset clears it.
 */
#include "PointSwitchLogic.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr double tickSeconds = 0.016;
}

PointSwitchSystemClock::PointSwitchSystemClock()
{
    m_timer.start();
}

double PointSwitchSystemClock::now()
{
    return double(m_timer.nsecsElapsed()) / 1e9;
}

void PointSwitchSystemClock::after(double seconds, std::function<void()> work)
{
    QTimer::singleShot(std::max(0, int(std::lround(seconds * 1000))), Qt::PreciseTimer,
                       std::move(work));
}

PointSwitchLogic::PointSwitchLogic(PointSwitchClock& clock, Owner owner,
                                   std::function<void()> changed)
    : m_clock(clock), m_owner(std::move(owner)), m_changed(std::move(changed))
{
}

PointSwitchLogic::~PointSwitchLogic() = default;

std::function<void()> PointSwitchLogic::guarded(std::function<void()> work)
{
    // Timers that fire after the switch is gone do nothing.
    return [life = std::weak_ptr<int>(m_life), work = std::move(work)] {
        if (life.lock())
            work();
    };
}

void PointSwitchLogic::setHold(double hold, double ease)
{
    if (hold == m_hold)
        return;
    // Both values are set before the callback, which may read them.
    m_hold = hold;
    m_holdEase = ease;
    if (m_changed)
        m_changed();
}

void PointSwitchLogic::setPresence(const PointSwitchPresence& presence)
{
    const bool holdRuleChanged = presence.holdStops != m_presence.holdStops
        || presence.holdCancels != m_presence.holdCancels;
    m_presence = presence;
    if (holdRuleChanged)
        reset();
}

void PointSwitchLogic::pressChanged()
{
    m_pressing = true;
    // Pointer moves arrive here too, so a press already timed, used up or waiting on a stop does
    // not start again.
    if (m_spent || m_pressedAt || m_stopping)
        return;
    m_pressedAt = m_clock.now();
    if (m_presence.holds())
        beginHold();
}

void PointSwitchLogic::pressReleased()
{
    const bool wasPressing = m_pressing;
    // This press already completed a hold or was abandoned by a reset, so its release reports
    // nothing.
    if (m_spent) {
        m_spent = false;
        m_pressedAt.reset();
    } else if (m_pressedAt) {
        const double elapsed = m_clock.now() - *m_pressedAt;
        m_pressedAt.reset();
        if (!m_stopping) {
            m_holding = 0;
            setHold(0, releaseEase);
            // With a hold available, 0.2 s counts as a short press, while 0.6 s only lets the ring
            // fall back.
            if (!m_presence.holds() || elapsed < clickSeconds)
                shortPress();
        }
    }
    if (wasPressing)
        pressingEnded();
}

void PointSwitchLogic::pressCancelled()
{
    if (m_pressing)
        pressingEnded();
}

void PointSwitchLogic::pressingEnded()
{
    m_pressing = false;
    // On the next turn, so that a release handled just before is not taken for an abandoned press.
    m_clock.after(0, guarded([this] {
        cancelPress();
        m_spent = false;
    }));
}

void PointSwitchLogic::shortPress()
{
    if (m_presence.holdCancels) {
        ++m_nudges;
        if (m_changed)
            m_changed();
        if (m_owner.nudge)
            m_owner.nudge();
    } else if (m_owner.click) {
        m_owner.click();
    }
}

void PointSwitchLogic::activate()
{
    shortPress();
}

void PointSwitchLogic::holdAction()
{
    if (m_presence.holds() && !m_stopping)
        finish();
}

void PointSwitchLogic::windowResignedKey()
{
    cancelPress();
}

void PointSwitchLogic::disappeared()
{
    reset();
}

void PointSwitchLogic::beginHold()
{
    const int task = ++m_lastTask;
    // A new number makes steps still queued for an earlier hold return without effect.
    m_holding = task;
    // The hold task begins on the next turn and measures from that moment.
    m_clock.after(0, guarded([this, task] {
        if (m_holding == task)
            holdStep(task, m_clock.now());
    }));
}

void PointSwitchLogic::holdStep(int task, double start)
{
    if (m_holding != task)
        return;
    const double elapsed = m_clock.now() - start;
    if (elapsed > holdDelay) {
        // The delay is taken out of the range: 0.56 s gives 0.44 / 0.88, half full.
        const double fill = std::min((elapsed - holdDelay) / (holdSeconds - holdDelay), 1.0);
        setHold(fill);
        if (fill >= 1) {
            finish();
            return;
        }
    }
    m_clock.after(tickSeconds, guarded([this, task, start] { holdStep(task, start); }));
}

void PointSwitchLogic::finish()
{
    m_holding = 0;
    // Set only while the pointer is down, so its release is swallowed; an accessibility action has
    // no release to swallow.
    m_spent = m_pressing;
    m_stopping = true;
    setHold(1);
    auto settle = guarded([this] {
        m_clock.after(0.4, guarded([this] {
            // A reset in the meantime has already cleared the ring.
            if (!m_stopping)
                return;
            m_stopping = false;
            setHold(0, drainEase);
        }));
    });
    if (m_owner.stop)
        m_owner.stop(std::move(settle));
    else
        settle();
}

void PointSwitchLogic::reset()
{
    // A pointer still down must not start a new press before it is released.
    if (m_pressing)
        m_spent = true;
    m_holding = 0;
    m_pressedAt.reset();
    m_stopping = false;
    setHold(0);
}

void PointSwitchLogic::cancelPress()
{
    // Once a stop is under way the ring belongs to it, so a lost press leaves the fill alone.
    if (!m_pressedAt || m_stopping)
        return;
    m_pressedAt.reset();
    m_holding = 0;
    setHold(0, releaseEase);
}
