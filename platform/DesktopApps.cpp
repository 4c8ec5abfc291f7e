#include "DesktopApps.h"

#include "XdgApps.h"

namespace {
DesktopApps* chosen = nullptr;
}

DesktopApps& DesktopApps::current()
{
    static XdgApps desktop;
    return chosen ? *chosen : desktop;
}

DesktopApps* DesktopApps::setCurrent(DesktopApps* apps)
{
    DesktopApps* before = chosen;
    chosen = apps;
    return before;
}
