/*
 * Holds the setup answers as plain data. A CompanySetupResult owns its steps, and a step may own
 * an action; the readers in PageRecords.cpp fill several of these records by position, so the
 * order of the fields here is part of their contract. SetupCheck alone offers tied(), and with it
 * equality and hashing.
 */
#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// The answers of the first-run setup. "setup" alone is read as
// std::optional<std::vector<SetupCheck>>: null means no checks.

struct SetupCheck {
    QString id;
    QString label;
    bool ok = false;
    QString detail;
    std::optional<QString> fix;

    static SetupCheck fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(id, label, ok, detail, fix); }
    const QString& identity() const { return id; }
};

struct ClonedFolder {
    QString dir;

    static ClonedFolder fromJson(const Json::Fields& f);
};

struct CompanySetupAction {
    QString surface;
    // No value and an empty list are different answers, so test the optional before its size.
    std::optional<std::vector<QString>> args;
    std::optional<QString> location;

    static CompanySetupAction fromJson(const Json::Fields& f);
};

struct CompanySetupStep {
    QString id;
    QString label;
    QString state;
    QString kind;
    QString detail;
    std::optional<CompanySetupAction> action;

    static CompanySetupStep fromJson(const Json::Fields& f);
};

struct CompanySetupResult {
    QString company;
    QString dir;
    bool prepared = false;
    bool localReady = false;
    std::vector<CompanySetupStep> steps;
    // A full step of its own, not a reference into steps.
    std::optional<CompanySetupStep> next;

    static CompanySetupResult fromJson(const Json::Fields& f);
};
