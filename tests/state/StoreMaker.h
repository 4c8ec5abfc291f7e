#pragma once

#include "Store.h"

#include <QDateTime>

#include <memory>
#include <utility>

// A store as the program makes it, except that its status poll sees no time pass. The tests run
// with an inactive application, where a tick reads only once 10 seconds have passed since the
// last read (or before the first one), so on a slow machine a tick would add a read to those a
// test counts or scripts. The tests of the poll activate the application or set the clock.
inline std::unique_ptr<Store> makeStore(Store::PointWarmer warmPoint = {})
{
    auto store = std::make_unique<Store>(std::move(warmPoint));
    const QDateTime still = QDateTime::currentDateTimeUtc();
    store->pollClock = [still] { return still; };
    store->lastAsked = still;
    return store;
}
