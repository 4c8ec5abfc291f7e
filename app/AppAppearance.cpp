/*
 * Stores the appearance setting and carries it to the ink colours, the palette and the widgets;
 * choose stores first because apply reads the setting back.
 */
#include "AppAppearance.h"

#include "Ink.h"

#include <QApplication>
#include <QSettings>
#include <QWidget>

bool AppAppearance::isLight()
{
    return QSettings().value(key).toString() == QLatin1String("light");
}

void AppAppearance::apply()
{
    const Appearance appearance = isLight() ? Appearance::light : Appearance::dark;
    Ink::setAppearance(appearance);
    // Without a QApplication there is no palette or widget to turn, so only the ink changes.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The stock widgets (dialogs, menus, fields) follow the palette; the drawn ones repaint.
    QApplication::setPalette(Ink::palette(appearance));
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

void AppAppearance::choose(bool light)
{
    QSettings().setValue(key, light ? QStringLiteral("light") : QStringLiteral("dark"));
    apply();
}
