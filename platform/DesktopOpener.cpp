/*
 * Checks an address against the caller's list of schemes before handing it to openUrl().
 * openLocalPath() turns a path into a file address and goes through open(), which calls openUrl()
 * only if allows() agrees.
 */
#include "DesktopOpener.h"

#include "ServiceSeam.h"
#include "XdgOpener.h"

#include <QDir>
#include <QFileInfo>

namespace {
ServiceSeam<DesktopOpener, XdgOpener> seam;
}

std::optional<QUrl> DesktopOpener::parseAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

bool DesktopOpener::allows(const QUrl& url, const QStringList& allowedSchemes)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    bool listed = false;
    for (const QString& allowed : allowedSchemes)
        listed = listed || allowed.compare(scheme, Qt::CaseInsensitive) == 0;
    if (!listed)
        return false;
    // A web address needs a host even when its scheme is listed.
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    // A host other than localhost would name another machine; the path must be absolute as well.
    if (scheme == u"file") {
        const QString host = url.host().toLower();
        return (host.isEmpty() || host == u"localhost") && QDir::isAbsolutePath(url.path());
    }
    return true;
}

bool DesktopOpener::open(const QUrl& url, const QStringList& allowedSchemes)
{
    if (!allows(url, allowedSchemes))
        return false;
    return openUrl(url);
}

bool DesktopOpener::openLocalPath(const QString& path)
{
    // A relative path is refused rather than resolved against the working directory.
    if (!QDir::isAbsolutePath(path) || !QFileInfo::exists(path))
        return false;
    return open(QUrl::fromLocalFile(QDir::cleanPath(path)), {QStringLiteral("file")});
}

DesktopOpener& DesktopOpener::current()
{
    return seam.current();
}

DesktopOpener* DesktopOpener::setCurrent(DesktopOpener* opener)
{
    return seam.choose(opener);
}
