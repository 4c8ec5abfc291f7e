#pragma once

#include <QString>

// The application's light or dark appearance, chosen by the user and kept in the settings:
// dark unless "light" is stored. Applying it turns every window at once.
namespace AppAppearance {

inline const QString key = QStringLiteral("launcherAppearance");

bool isLight();
void apply();
// Stores "light" or "dark", then applies it.
void choose(bool light);

} // namespace AppAppearance
