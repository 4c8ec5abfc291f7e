#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QString>

#include <optional>
#include <tuple>

// The server lines of the "status" answer. They live here because the status record holds them;
// the server pages build on them.

struct GateLine {
    QString user;

    static GateLine fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(user); }
};

struct ServerLine {
    QString id;
    QString name;
    QString host;
    std::optional<QString> surveyedAt;
    std::optional<qint64> needsWork;
    std::optional<GateLine> gate;

    static ServerLine fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(id, name, host, surveyedAt, needsWork, gate); }
};
