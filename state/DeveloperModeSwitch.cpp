/*
 * Reads and changes developer mode through the store alone and keeps no state, so the switch shows
 * whatever the store holds.
 */
#include "DeveloperModeSwitch.h"

#include "Store.h"

bool DeveloperModeSwitch::isOn(const Store& store)
{
    return store.developerMode();
}

bool DeveloperModeSwitch::showsSpinner(const Store& store)
{
    return store.quickLookSettingPending();
}

bool DeveloperModeSwitch::enabled(const Store& store)
{
    return store.canChangeDeveloperMode();
}

void DeveloperModeSwitch::flip(Store& store, bool on)
{
    store.writeDeveloperMode(on);
}
