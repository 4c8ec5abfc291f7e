#pragma once

#include "PointSwitchPresence.h"

#include <QString>

// The words around a point's switch: its tooltip, accessibility label and hint, the name of its
// named accessibility action, and whether a click would do anything.
namespace PointSwitchTexts {

bool clickable(const PointSwitchPresence& presence, bool compact);
QString tooltip(const PointSwitchPresence& presence, const QString& name, bool compact);
QString label(const PointSwitchPresence& presence, const QString& name);
QString hint(const PointSwitchPresence& presence, const QString& name, bool compact);
// "Cancel" while a hold cancels a start, else "Stop".
QString holdActionName(const PointSwitchPresence& presence);

} // namespace PointSwitchTexts
