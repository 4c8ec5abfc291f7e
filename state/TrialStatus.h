#pragma once

#include "Json.h"
#include "RecordCompare.h"
#include "StreamLine.h"

#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// The answer of "try-change" with a company id and "--status" or "--stop": the state of a change
// being tried. Every field may be absent; without `active` no change is being tried.
struct TrialStatus {
    std::optional<bool> active;
    std::optional<bool> running;
    std::optional<QString> folder;
    std::optional<QString> name;
    std::optional<QString> branch;
    std::optional<qint64> openFiles;
    std::optional<QString> way;
    std::optional<QString> since;
    std::optional<QString> base;
    std::optional<QString> place;
    std::optional<QString> data;
    std::optional<bool> testCopy;
    std::optional<bool> testDataPane;
    std::optional<std::vector<StreamLine>> steps;
    std::optional<bool> allowed;
    std::optional<QString> packages;

    bool isActive() const { return active.value_or(false); }

    static TrialStatus fromJson(const Json::Fields& f);
    auto tied() const
    {
        return std::tie(active, running, folder, name, branch, openFiles, way, since, base, place, data, testCopy,
            testDataPane, steps, allowed, packages);
    }
};
