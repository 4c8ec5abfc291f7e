#pragma once

// Gives every window of the application the "AppIcon" image as its icon.
namespace DockIcon {

void apply();

} // namespace DockIcon
