#pragma once

#include "RecordCompare.h"

#include <QString>

#include <optional>
#include <tuple>

// What a company's try page is busy with; at most one per company. The word is the progress
// sentence the page shows while it runs.
enum class TryActivity { starting, asking, withdrawing, answering, signingIn, openingCompanyTest, returning };
QString word(TryActivity activity);

// The last failure of a company's try activity: the folder it was about, and the sentence shown.
struct TryProblem {
    std::optional<QString> folder;
    QString line;

    auto tied() const { return std::tie(folder, line); }
};
