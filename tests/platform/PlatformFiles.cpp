#include "PlatformFiles.h"

#include "TestHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace PlatformFiles {

QString freshFolder(const QString& name)
{
    // One counter serves all names, so "bus" followed by "support" gives bus-1 and support-2, and
    // a repeated name still gets a new folder.
    static int count = 0;
    const QString path = TestHome::path() + "/" + name + "-" + QString::number(++count);
    QDir().mkpath(path);
    return path;
}

void write(const QString& path, const QByteArray& content, bool executable)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Ends the whole test program: with a fixture file missing, later failures would mislead.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

void writeStandIn(const QString& path, const QString& logFolder)
{
    QDir().mkpath(logFolder);
    QString quoted = logFolder;
    // Makes the path fit for single quotes in the shell: each quote closes the string, adds an
    // escaped quote and opens it again, so it's becomes it'\''s.
    quoted.replace("'", "'\\''");
    // The process id names the record, so runs at the same time do not mix. The first line is the
    // working folder; each argument then ends with a zero byte, as arguments may hold spaces or
    // line breaks. The text is built under a .part name and renamed when complete, so a reader
    // does not meet half a record.
    const QString script = "#!/bin/sh\n"
                           "out='" + quoted + "'/run.$$\n"
                           "pwd -P > \"$out.part\"\n"
                           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> \"$out.part\"\n"
                           "mv \"$out.part\" \"$out\"\n";
    write(path, script.toUtf8(), true);
}

QList<Run> runs(const QString& logFolder, int count, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    QStringList names;
    for (;;) {
        names = QDir(logFolder).entryList({"run.*"}, QDir::Files);
        // The pattern also matches unfinished records such as run.123.part, which must not be
        // counted.
        names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return n.endsWith(".part"); }), names.end());
        if (names.size() >= count || deadline.hasExpired())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    QList<Run> out;
    for (const QString& name : names) {
        QFile file(logFolder + "/" + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        // The folder ends at the first line break and the rest is arguments: "/w", a line break,
        // "x", zero, "y z", zero gives cwd "/w" and the arguments "x" and "y z". Since the zero
        // byte ends an argument, an empty one is kept too.
        const qsizetype newline = data.indexOf('\n');
        Run run;
        run.cwd = QString::fromUtf8(data.left(newline));
        const QByteArray rest = data.mid(newline + 1);
        qsizetype start = 0;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == '\0') {
                run.args << QString::fromUtf8(rest.mid(start, i - start));
                start = i + 1;
            }
        }
        out << run;
    }
    // The records were listed by process id, which is no dependable order, so sorting by arguments
    // lets tests compare by position.
    std::sort(out.begin(), out.end(), [](const Run& a, const Run& b) { return a.args < b.args; });
    return out;
}

XdgScope::XdgScope(const QString& root)
{
    const QList<QPair<QByteArray, QString>> values{
        {"XDG_CONFIG_HOME", root + "/config"},
        {"XDG_CONFIG_DIRS", root + "/etc"},
        {"XDG_DATA_HOME", root + "/data"},
        {"XDG_DATA_DIRS", root + "/share1:" + root + "/share2"},
        {"XDG_CURRENT_DESKTOP", "Test"},
    };
    for (const auto& [name, value] : values) {
        // Variables that were unset are noted apart from those with a value, even an empty one, so
        // that the destructor can remove the former and put back the latter.
        if (qEnvironmentVariableIsSet(name.constData()))
            saved_.push_back({name, qgetenv(name.constData())});
        else
            unset_ << name;
        qputenv(name.constData(), value.toUtf8());
    }
}

XdgScope::~XdgScope()
{
    for (const auto& [name, value] : saved_)
        qputenv(name.constData(), value);
    for (const QByteArray& name : unset_)
        qunsetenv(name.constData());
}

}
