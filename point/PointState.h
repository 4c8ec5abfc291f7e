#pragma once

#include <string>

// The state a point is asked to show. Three cases carry a raw (step, steps) pair exactly as the
// caller gave it; the derived `steps` and `step` clamp it for drawing.
class PointState {
public:
    enum class Kind { starting, needsYou, failed, empty, stopped, running };

    // A stopped point, the motion's state before its first sync.
    PointState() = default;

    static PointState starting(int step, int steps) { return {Kind::starting, step, steps}; }
    static PointState needsYou(int step, int steps) { return {Kind::needsYou, step, steps}; }
    static PointState failed(int step, int steps) { return {Kind::failed, step, steps}; }
    static PointState empty() { return {Kind::empty, 0, 0}; }
    static PointState stopped() { return {Kind::stopped, 0, 0}; }
    static PointState running() { return {Kind::running, 0, 0}; }

    Kind kind() const { return m_kind; }
    // Whether the case carries a (step, steps) pair.
    bool hasSteps() const;
    // The pair as given; 0 for the plain cases.
    int rawStep() const { return m_step; }
    int rawSteps() const { return m_steps; }

    int steps() const;
    int step() const;
    bool indeterminate() const;
    bool isStarting() const { return m_kind == Kind::starting; }
    bool isNeeds() const { return m_kind == Kind::needsYou; }

    // "running", or "starting(1, 5)" for the cases with a pair; part of a view's animation key.
    std::string text() const;

    friend bool operator==(const PointState&, const PointState&) = default;

private:
    PointState(Kind kind, int step, int steps) : m_kind(kind), m_step(step), m_steps(steps) {}

    Kind m_kind = Kind::stopped;
    int m_step = 0;
    int m_steps = 0;
};
