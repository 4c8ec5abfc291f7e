#pragma once

#include "Json.h"
#include "LocalDeviceProfile.h"
#include "RecordCompare.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <tuple>
#include <vector>

// The engine's "local-status" answer. Profile words stay text, so an unknown word never fails
// the reading.
struct LocalAccessReading {
    QString state;
    std::optional<QString> currentProfile;
    std::optional<QString> draftProfile;
    std::optional<QString> draftState;
    std::optional<bool> canDiscover;

    static LocalAccessReading fromJson(const Json::Fields& f);

    // The word the program acts on: a request in progress speaks for the company, unless the
    // access is already in force.
    QString shown() const;
    // The draft's profile when a draft names one, else the current one; an unknown draft word
    // gives none without falling back.
    std::optional<LocalDeviceProfile> previousProfile() const;

    // Field by field, texts by canonical equivalence.
    auto tied() const { return std::tie(state, currentProfile, draftProfile, draftState, canDiscover); }
};

// The engine's "local-discover" answer.
struct LocalOffer {
    bool enabled = false;
    std::optional<std::vector<QString>> credentialProfiles;

    static LocalOffer fromJson(const Json::Fields& f);

    // The offered profiles in the answer's order: unknown words dropped, repeats kept; empty
    // when the offer is not enabled.
    std::vector<LocalDeviceProfile> profiles() const;

    auto tied() const { return std::tie(enabled, credentialProfiles); }
};

// The engine's "local-request" answer: the page where the request is signed in and confirmed.
struct LocalStaged {
    QUrl authorizeUrl;

    static LocalStaged fromJson(const Json::Fields& f);
};

// A failed connect as the store keeps it per company.
struct ConnectProblem {
    QString sentence;
    std::optional<QString> shown;
    bool fresh = false;

    auto tied() const { return std::tie(sentence, shown, fresh); }
};
