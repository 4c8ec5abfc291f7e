/*
 * Holds the one seam through which setCurrent() swaps what current() hands to callers.
 */
#include "DesktopApps.h"

#include "ServiceSeam.h"
#include "XdgApps.h"

namespace {
ServiceSeam<DesktopApps, XdgApps> seam;
}

DesktopApps& DesktopApps::current()
{
    return seam.current();
}

DesktopApps* DesktopApps::setCurrent(DesktopApps* apps)
{
    return seam.choose(apps);
}
