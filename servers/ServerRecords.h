#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// The answers of "server-show", "server-survey" and "server-now". The server lines of the
// status answer (ServerLine, GateLine) come with the status records.

struct ServerFinding {
    QString level;
    QString title;
    QString detail;

    static ServerFinding fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(level, title, detail); }
};

struct ServerCheck {
    QString label;
    bool done = false;

    static ServerCheck fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(label, done); }
};

struct ServerPerson {
    QString user;
    QString how;
    qint64 keys = 0;
    QString logins;

    static ServerPerson fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(user, how, keys, logins); }
};

struct ServerRun {
    QString label;
    QString value;
    QString detail;
    bool warn = false;

    static ServerRun fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(label, value, detail, warn); }
};

struct ServerSurvey {
    QString at;
    bool asRoot = false;
    QString host;
    QString os;
    qint64 cpus = 0;
    QString memory;
    QString disk;
    std::vector<ServerFinding> findings;
    std::vector<QString> good;
    std::vector<ServerCheck> checks;
    std::vector<ServerPerson> people;
    std::vector<ServerRun> runs;

    // Findings that need work: every level but exactly "low".
    qint64 needsWork() const;

    static ServerSurvey fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(at, asRoot, host, os, cpus, memory, disk, findings, good, checks, people, runs); }
};

// What the engine holds about one server, with its last survey once there is one. No equality:
// the pages only show it.
struct ServerDetailData {
    QString id;
    QString name;
    QString host;
    QString user;
    QString key;
    std::optional<ServerSurvey> survey;

    static ServerDetailData fromJson(const Json::Fields& f);
};

struct ServerNowData {
    struct Used {
        double used = 0;
        double total = 0;

        // The part in use; 0 when the total is not known.
        double share() const { return total > 0 ? used / total : 0; }

        static Used fromJson(const Json::Fields& f);
        auto tied() const { return std::tie(used, total); }
    };
    struct Containers {
        qint64 running = 0;
        qint64 all = 0;
        qint64 unhealthy = 0;

        static Containers fromJson(const Json::Fields& f);
        auto tied() const { return std::tie(running, all, unhealthy); }
    };

    qint64 upDays = 0;
    double load = 0;
    qint64 cpus = 0;
    Used memory;
    Used disk;
    qint64 failed = 0;
    std::vector<QString> failedUnits;
    Containers containers;

    static ServerNowData fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(upDays, load, cpus, memory, disk, failed, failedUnits, containers); }
};
