#pragma once

#include <utility>

// Where a desktop service's current() and setCurrent() keep the one in use: the desktop's own
// (made on first use) unless a test chose another.
template <typename Service, typename Desktop>
class ServiceSeam {
public:
    Service& current() const
    {
        static Desktop desktop;
        return chosen_ ? *chosen_ : desktop;
    }

    // Makes `service` the one in use (nothing: the desktop's own) and gives back the one before.
    Service* choose(Service* service) { return std::exchange(chosen_, service); }

private:
    Service* chosen_ = nullptr;
};
