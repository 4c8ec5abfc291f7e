#pragma once

#include "CompanyRecords.h"
#include "Json.h"
#include "ServerLine.h"

#include <QString>

#include <optional>
#include <vector>

// The engine's "status" answer. One company or server that does not decode fails all of it.
struct ControlStatus {
    qint64 v = 0;
    std::optional<QString> frame;
    std::optional<QString> frameVersion;
    std::optional<bool> quickLookAllowed;
    std::vector<Company> companies;
    std::vector<OldCopy> oldCopies;
    std::optional<std::vector<ServerLine>> servers;
    std::optional<std::vector<QString>> registrationProblems;

    static ControlStatus fromJson(const Json::Fields& f);
};
