/*
 * Turns a raw pair into values that can be drawn, while the text keeps the raw numbers.
 */
#include "PointState.h"

#include <algorithm>

namespace {
constexpr int maxSteps = 6;
constexpr int uncountedSteps = 4;
}

bool PointState::hasSteps() const
{
    return m_kind == Kind::starting || m_kind == Kind::needsYou || m_kind == Kind::failed;
}

int PointState::steps() const
{
    // Nine steps become 6; a count below 1 falls through to 4.
    if (hasSteps() && m_steps >= 1)
        return std::min(m_steps, maxSteps);
    return uncountedSteps;
}

int PointState::step() const
{
    if (!hasSteps())
        return 0;
    // The count is at least 1, so the range is valid: (7, 9) gives 5.
    return std::clamp(m_step, 0, steps() - 1);
}

bool PointState::indeterminate() const
{
    // Only a raw count of exactly 1 qualifies.
    return hasSteps() && m_steps == 1;
}

std::string PointState::text() const
{
    auto paired = [this](const char* name) {
        return std::string(name) + "(" + std::to_string(m_step) + ", " + std::to_string(m_steps) + ")";
    };
    switch (m_kind) {
    case Kind::starting: return paired("starting");
    case Kind::needsYou: return paired("needsYou");
    case Kind::failed: return paired("failed");
    case Kind::empty: return "empty";
    case Kind::stopped: return "stopped";
    case Kind::running: return "running";
    }
    return "stopped";
}
