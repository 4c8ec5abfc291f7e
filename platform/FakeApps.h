/*
 * Stands in for the desktop's applications with a map that a test fills, and records launches in
 * order.
 */
#pragma once

#include "DesktopApps.h"

#include <QMap>

// Test double: applications are the ids in `installed` (id → file), and launches are kept.
class FakeApps : public DesktopApps {
public:
    struct Launch {
        QString desktopId;
        QList<QUrl> targets;
    };
    QMap<QString, QString> installed;
    QList<Launch> launches;

    std::optional<QString> find(const QString& desktopId) const override
    {
        const auto found = installed.constFind(desktopId);
        if (found == installed.constEnd())
            return std::nullopt;
        return *found;
    }

    bool launch(const QString& desktopId, const QList<QUrl>& targets) override
    {
        // A launch of an id missing from `installed` is refused and leaves no entry in `launches`.
        if (!find(desktopId))
            return false;
        launches.push_back({desktopId, targets});
        return true;
    }
};
