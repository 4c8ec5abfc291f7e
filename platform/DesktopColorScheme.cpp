/*
 * Keeps the desktop's colour scheme in step with the settings portal over the session bus. The
 * constructor subscribes to changes and then sends one asynchronous read; the reply and later
 * signals both pass through fromPortal() into setScheme(). That setter emits only on a real
 * change, so a signal that repeats the known value stays silent. Without a bus connection the
 * scheme stays unknown until someone sets it.
 */
#include "DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

} // namespace

DesktopColorScheme::DesktopColorScheme(bool ask, QObject* parent) : QObject(parent)
{
    if (!ask)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribing before reading means a change made while the read is under way is not missed.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    read();
}

void DesktopColorScheme::setScheme(Scheme scheme)
{
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    emit changed(scheme);
}

DesktopColorScheme::Scheme DesktopColorScheme::fromPortal(const QVariant& value)
{
    QVariant v = value;
    // Read wraps the value once more than ReadOne; a bus argument may wrap it too.
    for (int depth = 0; depth < 4; ++depth) {
        // With 1 wrapped twice, two turns unwrap it and the third stops at the plain number.
        if (v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>())
            v = v.value<QDBusVariant>().variant();
        else
            break;
    }
    bool ok = false;
    const uint number = v.toUInt(&ok);
    if (!ok)
        return Scheme::unknown;
    if (number == 1)
        return Scheme::dark;
    if (number == 2)
        return Scheme::light;
    return Scheme::unknown;
}

void DesktopColorScheme::read()
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << appearance << colorScheme;
    // The watcher is a child of this object, so destroying the object drops a pending reply; the
    // call gives up after 5000 milliseconds.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // No portal, or one without the setting: nothing is known.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        setScheme(fromPortal(reply.arguments().constFirst()));
    });
}

void DesktopColorScheme::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // The signal covers other portal settings too, so those are filtered out here.
    if (group == appearance && key == colorScheme)
        setScheme(fromPortal(value.variant()));
}
