#pragma once

#include "DesktopOpener.h"

#include <QList>

// The desktop's default handler on Linux: the first opener tool found (xdg-open, then
// "gio open") is started detached with the address as its one last argument; without either,
// Qt's own desktop services are asked.
class XdgOpener : public DesktopOpener {
public:
    // A program (a name looked up in PATH, or an absolute path) and the words before the address.
    struct Tool {
        QString program;
        QStringList leading;
    };

    static QList<Tool> defaultTools();
    explicit XdgOpener(QList<Tool> tools = defaultTools());

    // What the address becomes on the tool's command line: the plain path for a local file
    // (always absolute, so never read as an option), else the fully encoded URL.
    static QString argumentFor(const QUrl& url);

protected:
    bool openUrl(const QUrl& url) override;

private:
    QList<Tool> tools_;
};
