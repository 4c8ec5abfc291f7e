/*
 * Computes an orb's animation in closed form from time stamps, with no stepping from frame to
 * frame. sync compares new inputs with the last ones, stamps the moment of each change and
 * snapshots what was on screen; values then works out any instant from those stamps. settled
 * borrows the same calculation with the stamps moved far into the past. interval tells how soon
 * the next frame is wanted, and PointSchedule turns that into a run of times. sync should come
 * first, since it sets the state and the time bases.
 */
#include "PointMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using std::numbers::pi;

// The order must match the rates in the header and the snapshot list in sync. seg0 is the first of
// six slots, 9 to 14.
enum Channel { energy, alive, shell, cool, halo, run, change, cue, working, seg0 };

constexpr double never = -99;

// A lock time counts only when it was really set.
bool isSet(double time)
{
    return time > -90;
}

double flowSpeed(const PointState& state, double energyNow)
{
    switch (state.kind()) {
    case PointState::Kind::starting: return 0.8 * energyNow + 1.3;
    case PointState::Kind::running: return 0.55;
    default: return 0.7;
    }
}

} // namespace

void PointMotion::setPalette(const QColor& accent)
{
    // The source is empty until the first call, so that call builds the palette even for an accent
    // equal to the default.
    if (m_paletteSource && *m_paletteSource == accent)
        return;
    m_paletteSource = accent;
    m_palette = PointPalette(accent);
}

// Time matters to the starting state alone, whose energy keeps creeping while a step lasts; the
// other targets are constant.
PointMotion::Channels PointMotion::targets(const PointState& state, double t) const
{
    Channels out{};
    out[shell] = 1;
    const int step = state.step();
    const double steps = state.steps();
    switch (state.kind()) {
    case PointState::Kind::stopped:
        break;
    case PointState::Kind::empty:
        out[cool] = 1;
        break;
    case PointState::Kind::running:
        out[energy] = 1;
        out[alive] = 1;
        out[run] = 1;
        break;
    case PointState::Kind::failed:
        out[energy] = 0.04;
        out[cool] = 1;
        out[halo] = 1;
        out[cue] = 1;
        break;
    case PointState::Kind::needsYou:
        // Each step is worth an equal share of 0.8: step 1 of 4 gives 0.12 + 1.15 * 0.2 = 0.35.
        out[energy] = 0.12 + (step + 0.15) * 0.8 / steps;
        out[halo] = 1;
        out[cue] = 1;
        break;
    case PointState::Kind::starting: {
        const double since = t - m_stepStart;
        // A single step has no further marks to reach, so its energy creeps slowly toward 0.92:
        // about 0.63 after 12 s.
        if (state.rawSteps() == 1)
            out[energy] = 0.12 + 0.8 * (1 - std::exp(-since / 12));
        else
            out[energy] = 0.12 + (0.72 * (1 - std::exp(-since / 3.2)) + step) * 0.8 / steps;
        out[halo] = 1;
        out[working] = 1;
        break;
    }
    }
    out[change] = m_changeFlag ? 1 : 0;
    if (state.hasSteps()) {
        for (int k = 0; k < 6; ++k)
            out[seg0 + k] = k < step ? 1 : 0;
    }
    return out;
}

// After the first call, repeating the same inputs changes nothing but the light flag, so a view
// may call this for every frame.
void PointMotion::sync(const PointState& state, bool change, double hold, int nudge, bool light, double now)
{
    m_light = light;

    if (!m_started) {
        // The first state is shown as long established: no transition, flash or timer.
        m_started = true;
        m_state = state;
        m_changeFlag = change;
        m_nudgeSeen = nudge;
        m_holdSeen = hold;
        m_t0 = now - 100;
        // A start begins its creep now even on first sight; the other states are dated 100 s back.
        m_stepStart = state.isStarting() ? now : now - 100;
        m_stateStart = now - 100;
        m_snapTargets = targets(state, now - 100);
        m_snap = m_snapTargets;
        return;
    }

    if (hold != m_holdSeen) {
        // m_heldHigh is the last moment the hold stood at half or more. It is stamped for the old
        // value as well as the new one, so a release straight to 0 still counts as a recent hold.
        if (m_holdSeen >= 0.5)
            m_heldHigh = now;
        if (hold < m_holdSeen) {
            // Read before m_holdSeen and m_releaseAt change, since displayedHold depends on both.
            // Taking the larger value lets a release during an earlier fade go on from what is
            // shown.
            m_releaseFrom = std::max(m_holdSeen, displayedHold(now));
            m_releaseAt = now;
            m_busyUntil = std::max(m_busyUntil, now + 0.7);
        } else {
            m_busyUntil = std::max(m_busyUntil, now + 0.3);
        }
        if (hold >= 0.5)
            m_heldHigh = now;
        m_holdSeen = hold;
    }

    if (nudge != m_nudgeSeen) {
        m_nudgeSeen = nudge;
        m_tNudge = now;
        m_busyUntil = std::max(m_busyUntil, now + 0.6);
        ++m_epoch;
    }

    if (state == m_state && change == m_changeFlag)
        return;

    // Snapshot under the old state, so channels and time bases carry on without a jump.
    const PointFrameValues v = values(now);
    // values returns the base itself when no time has passed since m_t0, so taking the shown value
    // here and resetting m_t0 below keeps the flow continuous.
    m_flowBase = v.flow;
    m_workBase = v.work;
    m_snap = {v.energy, v.alive, v.shell, v.cool, v.halo, v.run, v.change, v.cue, v.working,
              v.seg[0], v.seg[1], v.seg[2], v.seg[3], v.seg[4], v.seg[5]};

    const PointState old = m_state;
    m_state = state;
    m_changeFlag = change;
    m_t0 = now;
    ++m_epoch;
    m_busyUntil = std::max(m_busyUntil, now + 4.2);

    // When the change flag alone differs, the state's age, step start and locks stay as they are.
    if (!(state == old)) {
        m_stateStart = now;
        const bool wasLive = old.isStarting() || old.kind() == PointState::Kind::running;
        if (state.isStarting() && old.isStarting()) {
            // Steps passed over during this start lock in now; raw steps, not the clamped ones.
            for (int k = std::max(0, old.rawStep()); k < std::min(6, state.rawStep()); ++k)
                m_locks[k] = now;
            m_stepStart = now;
        } else if (state.isStarting()) {
            m_stepStart = now;
            m_tPress = now;
        } else if (state.kind() == PointState::Kind::stopped && wasLive
                   && (now - m_heldHigh < 0.6 || hold >= 0.5)) {
            // Stopped by a hold: the light collapses at once and the ring does not fade out.
            m_tStopped = now;
            // Lowering the snapshot makes the light drop in one frame; the normal easing then
            // carries on from this low value.
            m_snap[energy] = std::min(m_snap[energy], 0.05);
            m_snap[alive] = std::min(m_snap[alive], 0.05);
            m_snap[run] = 0;
            // Puts the release so far back that its exponential has decayed to practically
            // nothing.
            m_releaseAt = never;
        } else if (state.kind() == PointState::Kind::running && old.isStarting()) {
            m_tDone = now;
            // The body goes almost dark, so the bloom has something to light up from.
            m_snap[alive] = std::min(m_snap[alive], 0.02);
            m_snap[run] = 0;
            m_busyUntil = std::max(m_busyUntil, now + 5.4);
        }
        if (!(state.isStarting() && old.isStarting()))
            m_locks.fill(never);
    }

    // Must follow the updates of m_stepStart and m_changeFlag, because targets reads both.
    m_snapTargets = targets(state, now);
}

double PointMotion::displayedHold(double t) const
{
    if (!(m_state.isStarting() || m_state.kind() == PointState::Kind::running))
        return 0;
    // A hold released at 0.8 shows about 0.11 a quarter of a second later.
    const double fading = t < m_releaseAt ? 0 : m_releaseFrom * std::exp(-8 * (t - m_releaseAt));
    return std::clamp(std::max(m_holdSeen, fading), 0.0, 1.0);
}

PointFrameValues PointMotion::values(double t)
{
    const double u = std::max(0.0, t - m_t0);
    const Channels target = targets(m_state, t);
    Channels ch;
    // The gap between snapshot and old targets shrinks exponentially on top of a target that may
    // itself move. At u = 0 this gives the snapshot. Energy going from 0.12 to 1 at rate 2.6 is
    // about 0.93 after one second.
    for (int i = 0; i < channelCount; ++i)
        ch[i] = target[i] + (m_snap[i] - m_snapTargets[i]) * std::exp(-rates[i] * u);

    const bool running = m_state.kind() == PointState::Kind::running;
    double bloom = -1;
    const double w = t - m_tDone;
    if (running && w >= 0 && w < 2.6) {
        const double sAlive = m_snap[alive];
        const double sEnergy = m_snap[energy];
        // Coming alive has its own curves: alive waits 0.12 s while the body contracts, energy
        // rises at once, and run stays at 0 for the first second.
        ch[alive] = w < 0.12 ? sAlive : 1 + (sAlive - 1) * std::exp(-3.2 * (w - 0.12));
        ch[energy] = 1 + (sEnergy - 1) * std::exp(-5 * w);
        ch[run] = w < 1 ? 0 : 1 - std::exp(-1.4 * (w - 1));
        ch[halo] = 0;
        bloom = w;
    } else if (running && w >= 2.6 && w < 8) {
        // Keeps the delayed curve after the bloom. At 2.6 s it stands at 0.89 where the common
        // easing would be at 0.97, so switching then would jump; by 8 s the two practically agree.
        ch[run] = 1 - std::exp(-1.4 * (w - 1));
        ch[halo] = 0;
    }

    PointFrameValues v{.state = m_state};
    v.energy = ch[energy];
    v.alive = ch[alive];
    v.shell = ch[shell];
    v.cool = ch[cool];
    v.halo = ch[halo];
    v.run = ch[run];
    v.change = ch[change];
    v.cue = ch[cue];
    v.working = ch[working];
    for (int k = 0; k < 6; ++k)
        v.seg[k] = ch[seg0 + k];
    v.hold = displayedHold(t);
    v.bloom = bloom;

    for (int k = 0; k < 6; ++k) {
        if (isSet(m_locks[k]))
            v.lockAge[k] = t - m_locks[k];
    }
    v.stepAge = t - m_stepStart;
    v.stateAge = t - m_stateStart;

    const double p = t - m_tPress;
    v.pressAge = p < 2 ? p : -1;
    v.flash = (p >= 0 && p < 0.6) ? std::exp(-7 * p) : 0;

    const double s = t - m_tStopped;
    v.stoppedAge = s < 2 ? s : -1;

    double scale = 1;
    // A press dips the scale to 0.965 at 0.15 s and back. The later effects multiply in, so
    // overlapping ones combine.
    if (p / 0.3 >= 0 && p / 0.3 < 1)
        scale = 1 - 0.035 * std::sin(pi * p / 0.3);
    if (s / 0.45 >= 0 && s / 0.45 < 1)
        scale *= 1 - 0.03 * std::sin(pi * s / 0.45);
    if (w >= 0 && w < 0.12) {
        scale *= 1 - 0.045 * pointEaseInOut(w / 0.12);
    } else if (w >= 0.12 && w < 2.5) {
        const double a = w - 0.12;
        // Starts at 1 - 0.045 = 0.955, just where the contraction above ends, then springs past 1
        // and settles.
        scale *= 1 + std::exp(-4.2 * a) * (0.075 * std::sin(8 * a) - 0.045 * std::cos(8 * a));
    }
    v.scale = scale;

    const double q = (t - m_tNudge) / 0.48;
    // Two and a half swings in 0.48 s, damped to zero so the shake ends at rest.
    v.offset = (q >= 0 && q < 1) ? (1 - q) * (1 - q) * std::sin(5 * pi * q) : 0;

    v.flow = m_flowBase + u * flowSpeed(m_state, v.energy);
    const bool streams = m_state.isStarting() || m_state.isNeeds();
    // Outside the starting and needs states the work time stands still at its base and resumes
    // from there.
    v.work = streams ? m_workBase + u * (0.6 * v.energy + 0.8) : m_workBase;
    // One breath takes 7.5 units of flow, about 13.6 s at the running speed of 0.55.
    v.breath = 1 + 0.07 * v.alive * std::sin(2 * pi * v.flow / 7.5);

    if (m_state.isNeeds()) {
        // Remembered so that a cue fading out after its state has ended keeps its colour.
        m_lastCue = m_light ? PointInk::amberLight : PointInk::amberDark;
    } else if (m_state.kind() == PointState::Kind::failed) {
        m_lastCue = m_light ? PointInk::redLight : PointInk::redDark;
    }
    v.cueColor = m_lastCue;
    return v;
}

PointFrameValues PointMotion::settled(double x)
{
    const double t0 = m_t0;
    const double tPress = m_tPress;
    const double tDone = m_tDone;
    const double tStopped = m_tStopped;
    const double tNudge = m_tNudge;
    const auto locks = m_locks;
    const double releaseAt = m_releaseAt;
    const double stepStart = m_stepStart;
    const Channels snap = m_snap;

    // With the snapshot equal to its targets and the events dated away, values has no transition
    // left to show.
    m_t0 = x - 100;
    m_tPress = m_tDone = m_tStopped = m_tNudge = m_releaseAt = never;
    m_locks.fill(never);
    m_snapTargets = targets(m_state, x - 100);
    m_snap = m_snapTargets;
    if (m_state.isStarting())
        m_stepStart = x - 1.2;

    PointFrameValues v = values(x);
    v.flow = 37 + 0.1 * x * flowSpeed(m_state, v.energy);

    m_t0 = t0;
    m_tPress = tPress;
    m_tDone = tDone;
    m_tStopped = tStopped;
    m_tNudge = tNudge;
    m_locks = locks;
    m_releaseAt = releaseAt;
    m_stepStart = stepStart;
    m_snap = snap;
    // Recomputed, not saved: sync took these targets at the time held in m_t0. m_t0 and
    // m_stepStart must be restored first.
    m_snapTargets = targets(m_state, m_t0);
    return v;
}

double PointMotion::interval(double t) const
{
    // While a transition runs, its 60 frames per second override the slower pace of the state.
    if (t < m_busyUntil)
        return 1.0 / 60;
    switch (m_state.kind()) {
    case PointState::Kind::needsYou:
    case PointState::Kind::failed:
        return 1.0 / 6;
    case PointState::Kind::starting:
        return m_state.rawSteps() == 1 ? 1.0 / 60 : 1.0 / 30;
    case PointState::Kind::running:
        return 0.05;
    case PointState::Kind::empty:
    case PointState::Kind::stopped:
        break;
    }
    return 1.0 / 6;
}

double PointSchedule::Entries::next()
{
    const double current = upcoming;
    // The pace is asked for at the time being returned, so a change of state affects the spacing
    // from the next call on.
    upcoming += motion->interval(current);
    return current;
}
