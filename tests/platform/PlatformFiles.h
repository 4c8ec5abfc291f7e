#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Files for the desktop stand-in tests, all inside the private test home.
namespace PlatformFiles {

// A fresh folder of the private home, unique per call.
QString freshFolder(const QString& name);

void write(const QString& path, const QByteArray& content, bool executable = false);

// What one run of a stand-in program saw.
struct Run {
    QString cwd;
    QStringList args;
};

// Writes an executable stand-in at `path` that records its working folder and arguments as one
// file per run in `logFolder`.
void writeStandIn(const QString& path, const QString& logFolder);

// Waits (running the event loop) until `count` runs are recorded, then gives them sorted by their
// arguments; fewer after `waitMs` when fewer came. The wait is a ceiling, not a pause: a loaded
// machine can be slow to start a program.
QList<Run> runs(const QString& logFolder, int count = 1, int waitMs = 30000);

// Sets the XDG variables to folders below `root` for one scope (config, etc, data, share1,
// share2; current desktop "Test") and restores them afterwards.
class XdgScope {
public:
    explicit XdgScope(const QString& root);
    ~XdgScope();
    XdgScope(const XdgScope&) = delete;
    XdgScope& operator=(const XdgScope&) = delete;

private:
    QList<QPair<QByteArray, QByteArray>> saved_;
    QList<QByteArray> unset_;
};

}
