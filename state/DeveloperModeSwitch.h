#pragma once

#include <QString>

class Store;

// What the settings window's developer switch shows and does; the view itself draws it.
namespace DeveloperModeSwitch {

inline const QString title = QStringLiteral("For Quorvane developers");
inline const QString detail = QStringLiteral("Quick look runs unreleased code. Choosing Live can change Live data.");

// The switch shows the setting as last known, off while it is not known.
bool isOn(const Store& store);
// A spinner comes first while a change is under way.
bool showsSpinner(const Store& store);
// Disabled while a change is under way or the setting is not known.
bool enabled(const Store& store);
// The user flipped the switch: the change starts and the switch keeps showing the old value
// until the engine answers.
void flip(Store& store, bool on);

} // namespace DeveloperModeSwitch
