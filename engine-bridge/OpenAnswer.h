/*
 * Carries a required ok flag and an optional url out of the engine's JSON, compared field by field
 * through tied().
 */
#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QString>

#include <optional>
#include <tuple>

// The answer of "open" id target "--hand-back".
struct OpenAnswer {
    bool ok = false;
    std::optional<QString> url;

    static OpenAnswer fromJson(const Json::Fields& f) { return {f.req<bool>("ok"), f.opt<QString>("url")}; }
    auto tied() const { return std::tie(ok, url); }
};
