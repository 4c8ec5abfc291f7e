#pragma once

#include "PointSwitchPresence.h"
#include "Presence.h"
#include "WordLook.h"

// The look and the point know nothing of the store: these give them what they read of a
// company's presence.
WordLook wordLook(const Presence& presence);
PointSwitchPresence switchPresence(const Presence& presence);
