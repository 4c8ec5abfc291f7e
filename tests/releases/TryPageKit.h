#pragma once

#include "StoreTestKit.h"
#include "TryRules.h"

#include <QDateTime>

// Work folders and test-room requests for the try page's tests, with only the fields a case
// needs set.
namespace TryPageKit {

inline FrameFolder folder(const QString& dir, std::optional<QString> changedAt = std::nullopt)
{
    FrameFolder f;
    f.dir = dir;
    f.name = dir.section(QLatin1Char('/'), -1);
    f.ready = true;
    f.changedAt = std::move(changedAt);
    return f;
}

// A change branch with a reviewed note and nothing open: the test room takes it.
inline FrameFolder roomReady(const QString& dir, const QString& branch)
{
    FrameFolder f = folder(dir);
    f.branch = branch;
    f.note = ChangeNote{QStringLiteral("A change"), QStringLiteral("Ana"), QStringLiteral("ready"), std::nullopt};
    return f;
}

inline LiveFolder liveFolder(const FrameFolder& f)
{
    LiveFolder l;
    l.dir = f.dir;
    l.name = f.name;
    l.branch = f.branch;
    l.main = f.main;
    l.changes = f.changes;
    l.ready = f.ready;
    l.changedAt = f.changedAt;
    l.title = f.title;
    l.titleFrom = f.titleFrom;
    l.note = f.note;
    l.noteProblem = f.noteProblem;
    return l;
}

inline TryRequest request(const QString& branch, const QString& stage = QStringLiteral("asked"))
{
    TryRequest r;
    r.branch = branch;
    r.commit = QStringLiteral("abc123");
    r.folder = QStringLiteral("/work/") + branch;
    r.title = QStringLiteral("Checkout fix");
    r.company = QStringLiteral("acme");
    r.askedAt = QStringLiteral("2026-03-01T09:30:00Z");
    r.stage = stage;
    return r;
}

inline QString isoAgo(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODate);
}

} // namespace TryPageKit
