#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// One version the engine offers for an update of Live.
struct VersionChoice {
    QString version;
    QString note;
    bool current = false;
    QString runs;
    std::vector<QString> newBase;
    std::optional<QString> createdAt;
    std::optional<QString> detail;
    std::optional<bool> exactLive;

    static VersionChoice fromJson(const Json::Fields& f);
    // The same keys back; an absent optional field is left out.
    QJsonObject toJson() const;
    auto tied() const { return std::tie(version, note, current, runs, newBase, createdAt, detail, exactLive); }
};

// The answer of "versions": what Live runs and the versions offered, in the engine's order.
struct VersionChoices {
    std::optional<QString> live;
    std::vector<VersionChoice> choices;

    static VersionChoices fromJson(const Json::Fields& f);
    QJsonObject toJson() const;
};
