/*
 * Opens an https link by asking the desktop portal over the session bus, and falls back to the
 * ordinary DesktopOpener when there is no bus or the call fails.
 */
#include "SecretLinkOpener.h"

#include "DesktopOpener.h"
#include "ServiceSeam.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <memory>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

class DesktopSecretLinkOpener : public SecretLinkOpener {
public:
    QCoro::Task<bool> open(QUrl url) override
    {
        // Checked before either route, so a refused link reaches neither the bus nor the fallback.
        if (!DesktopOpener::allows(url, {QStringLiteral("https")}))
            co_return false;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The portal may be started on demand, so it is asked rather than looked up first.
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                               QStringLiteral("org.freedesktop.portal.OpenURI"),
                                                               QStringLiteral("OpenURI"));
            // The portal expects a parent window, the address and options in this order; the first
            // and last are left empty.
            call << QString() << QString::fromUtf8(url.toEncoded()) << QVariantMap();
            auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call));
            // The watcher lives in the coroutine's frame, so it stays alive while the wait is
            // suspended.
            co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
            // A reply without an error counts as taken. An error, such as no portal being
            // installed, falls through to the ordinary opener.
            if (!watcher->isError())
                co_return true;
        }
        co_return DesktopOpener::current().open(url, {QStringLiteral("https")});
    }
};

ServiceSeam<SecretLinkOpener, DesktopSecretLinkOpener> seam;

} // namespace

SecretLinkOpener& SecretLinkOpener::current()
{
    return seam.current();
}

SecretLinkOpener* SecretLinkOpener::setCurrent(SecretLinkOpener* opener)
{
    return seam.choose(opener);
}
