/*
 * Picks the window's content by testing the store in a fixed order, so a grid asked for with one
 * company falls through.
 */
#include "LauncherContent.h"

#include "Store.h"

LauncherContent launcherContent(const Store& store)
{
    if (!store.status() || !store.pointWarm())
        return LauncherContent::waiting;
    if (store.companies().empty())
        return LauncherContent::firstOpen;
    if (store.showingAll() && store.companies().size() > 1)
        return LauncherContent::grid;
    if (store.current())
        return LauncherContent::company;
    return LauncherContent::nothing;
}
