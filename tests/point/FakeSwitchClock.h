#pragma once

#include "PointSwitchLogic.h"

#include <algorithm>
#include <functional>
#include <vector>

// A clock for the switch's rules that moves only when a test moves it, running the timers that
// fall due on the way in time order.
class FakeSwitchClock : public PointSwitchClock {
public:
    double now() override { return m_now; }

    void after(double seconds, std::function<void()> work) override
    {
        m_due.push_back({m_now + seconds, m_order++, std::move(work)});
    }

    void advanceTo(double target)
    {
        for (;;) {
            auto next = std::min_element(m_due.begin(), m_due.end(), [](const Due& a, const Due& b) {
                return a.at < b.at || (a.at == b.at && a.order < b.order);
            });
            if (next == m_due.end() || next->at > target + 1e-12)
                break;
            Due due = std::move(*next);
            m_due.erase(next);
            m_now = std::max(m_now, due.at);
            due.work();
        }
        m_now = target;
    }

    void advanceBy(double seconds) { advanceTo(m_now + seconds); }
    // Runs what is due now (the "next turn" of the event loop).
    void turn() { advanceBy(0); }

private:
    struct Due {
        double at;
        long order;
        std::function<void()> work;
    };
    double m_now = 100;
    long m_order = 0;
    std::vector<Due> m_due;
};
