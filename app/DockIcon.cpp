#include "DockIcon.h"

#include "AppIcon.h"

#include <QGuiApplication>

void DockIcon::apply()
{
    const QIcon icon = AppIcon::icon();
    // Without an image the desktop's own icon stays.
    if (icon.isNull())
        return;
    QGuiApplication::setWindowIcon(icon);
}
