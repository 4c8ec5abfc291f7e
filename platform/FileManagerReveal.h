#pragma once

#include "FileReveal.h"

#include <QDBusConnection>

class DesktopOpener;

// The file manager's org.freedesktop.FileManager1 ShowItems call on the session bus. Without a
// bus, for a file that is gone, or when the call fails (no such service, an error, no answer in
// time), the file's folder is opened with the desktop's default handler instead. The call is
// asynchronous: show() never waits for the file manager.
class FileManagerReveal : public FileReveal {
public:
    FileManagerReveal();
    // `opener` opens the folder in the fallback; nothing means DesktopOpener::current().
    explicit FileManagerReveal(QDBusConnection bus, DesktopOpener* opener = nullptr, int timeoutMs = 25000);

protected:
    bool show(const QString& path) override;

private:
    QDBusConnection bus_;
    DesktopOpener* opener_;
    int timeoutMs_;
};
