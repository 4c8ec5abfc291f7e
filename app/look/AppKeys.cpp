/*
 * Filters the events of the whole application and runs one of two callbacks when its key
 * combination is pressed in any widget.
 */
#include "AppKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

AppKeys::AppKeys(std::function<void()> openSettings, std::function<void()> quit, QObject* parent)
    : QObject(parent), openSettings_(std::move(openSettings)), quit_(std::move(quit))
{
    qApp->installEventFilter(this);
}

AppKeys::~AppKeys()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool AppKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Key events also pass through objects that are not widgets, such as the native window; those
    // are let through so one press is not handled twice.
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    std::function<void()> act;
    if (pressed == settingsKey())
        act = openSettings_;
    else if (pressed == quitKey())
        act = quit_;
    else
        return false;
    // Claimed before any shortcut of a widget, acted on at the key press once.
    event->accept();
    // Runs after the event has been delivered, and not at all if this object is gone by then.
    if (type == QEvent::KeyPress && !key->isAutoRepeat() && act)
        QTimer::singleShot(0, this, act);
    return true;
}
