#pragma once

// Whether the engine commands a test caused are over, seen from the processes themselves: each
// engine command is a child process of the test from the moment it is asked for until it ends,
// which on a loaded machine can be seconds after a fixed wait would have given up.

#include "FakeEngine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <unistd.h>

namespace EngineProcesses {

// How many child processes this test has now (zombies not yet reaped included).
inline int children()
{
    const QByteArray self = QByteArray::number(qint64(getpid()));
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.isEmpty() || !entry.front().isDigit())
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid …", where the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
        if (rest.size() > 1 && rest[1] == self)
            ++count;
    }
    return count;
}

// Whether the store's first question to the engine, which commands it knows, has been answered
// and taken in. A status poll can come before that answer on a slow machine.
inline bool commandsProbed(const FakeEngine& engine)
{
    const std::vector<FakeEngine::Call> probes = engine.callsOf({QStringLiteral("which-commands")});
    if (probes.empty() || QFile::exists(QStringLiteral("/proc/%1").arg(probes.front().pid)))
        return false;
    // Gone and reaped; the store reads the answer on the next turns of the event loop.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    return true;
}

} // namespace EngineProcesses
