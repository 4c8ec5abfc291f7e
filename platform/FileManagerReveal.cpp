/*
 * Asks the file manager over D-Bus to select a file, and opens the containing folder when that
 * cannot be done. A missing bus or file is caught before the call; an error reply or time-out
 * reaches the same fallback later, from the event loop.
 */
#include "FileManagerReveal.h"

#include "DesktopOpener.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>

namespace {

bool openFolder(DesktopOpener* opener, const QString& folder)
{
    return (opener ? *opener : DesktopOpener::current()).openLocalPath(folder);
}

}

FileManagerReveal::FileManagerReveal() : FileManagerReveal(QDBusConnection::sessionBus()) {}

FileManagerReveal::FileManagerReveal(QDBusConnection bus, DesktopOpener* opener, int timeoutMs)
    : bus_(std::move(bus)), opener_(opener), timeoutMs_(timeoutMs)
{
}

bool FileManagerReveal::show(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    if (!bus_.isConnected() || !QFileInfo::exists(path))
        return openFolder(opener_, folder);

    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMs_));
    // Copied so that the callback needs nothing from this object, which may be gone when the reply
    // comes.
    DesktopOpener* opener = opener_;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [opener, folder](QDBusPendingCallWatcher* done) {
        if (done->isError())
            openFolder(opener, folder);
        done->deleteLater();
    });
    // Means only that the call was sent; a later error leads to the folder and is not reported
    // here.
    return true;
}
