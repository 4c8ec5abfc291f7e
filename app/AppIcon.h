#pragma once

#include <QIcon>
#include <QImage>

// The application's icon, drawn from the point's tray glyph: a light ring with its lit centre on
// a dark rounded square with a blue glow.
namespace AppIcon {

QImage image(int side);
// The icon at the sizes desktops ask for.
QIcon icon();

} // namespace AppIcon
