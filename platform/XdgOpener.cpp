/*
 * Opens an address with the first tool that is installed, or through Qt when none is.
 */
#include "XdgOpener.h"

#include "ProgramPath.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

QList<XdgOpener::Tool> XdgOpener::defaultTools()
{
    return {{QStringLiteral("xdg-open"), {}}, {QStringLiteral("gio"), {QStringLiteral("open")}}};
}

XdgOpener::XdgOpener(QList<Tool> tools) : tools_(std::move(tools)) {}

QString XdgOpener::argumentFor(const QUrl& url)
{
    if (url.scheme().compare(u"file", Qt::CaseInsensitive) == 0)
        return url.path(QUrl::FullyDecoded);
    return url.toString(QUrl::FullyEncoded);
}

bool XdgOpener::openUrl(const QUrl& url)
{
    for (const Tool& tool : tools_) {
        const QString path = ProgramPath::find(tool.program);
        if (path.isEmpty())
            continue;
        // The first tool found is final; a failed start does not move on to the next.
        return QProcess::startDetached(path, QStringList(tool.leading) << argumentFor(url));
    }
    return QDesktopServices::openUrl(url);
}
