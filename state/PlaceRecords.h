#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// The answer of "places": the places the engine knows of for one company, Live among them.

struct PlaceRow {
    QString label;
    QString value;
    bool warn = false;

    static PlaceRow fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(label, value, warn); }
};

struct PlaceDatabase {
    QString kind;
    QString where;
    std::optional<QString> size;
    std::optional<qint64> snapshots;
    std::optional<QString> newest;
    std::optional<qint64> kept;
    std::optional<qint64> migrations;
    std::optional<QString> folder;

    static PlaceDatabase fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(kind, where, size, snapshots, newest, kept, migrations, folder); }
};

struct VerifiedLiveRelease {
    QString version;
    QString ref;
    QString checkedAt;

    static VerifiedLiveRelease fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(version, ref, checkedAt); }
};

struct LastPlaceStatus {
    QString state;
    QString version;

    static LastPlaceStatus fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(state, version); }
};

struct PlaceView {
    QString name;
    QString state;
    std::optional<bool> ok;
    std::optional<QString> link;
    std::vector<PlaceRow> rows;
    PlaceDatabase database;
    std::optional<QString> pending;
    std::optional<QString> appUrl;
    std::optional<QString> studioUrl;
    std::optional<QString> liveTarget;
    std::optional<VerifiedLiveRelease> verifiedRelease;
    std::optional<bool> stale;
    std::optional<QString> verifiedAt;
    std::optional<LastPlaceStatus> lastStatus;
    std::optional<VerifiedLiveRelease> lastVerified;

    // While Live keeps the same target without a fresh verification, the release verified last
    // stays known from the previous answer's Live place.
    PlaceView keepingLastVerification(const std::optional<PlaceView>& previous) const;
    // This place as one whose state could not be checked: its addresses and the release verified
    // last stay, everything else says it is not known.
    PlaceView unavailable() const;

    static PlaceView fromJson(const Json::Fields& f);
    auto tied() const
    {
        return std::tie(name, state, ok, link, rows, database, pending, appUrl, studioUrl, liveTarget,
            verifiedRelease, stale, verifiedAt, lastStatus, lastVerified);
    }
};

struct PlacesAnswer {
    std::vector<PlaceView> places;

    static PlacesAnswer fromJson(const Json::Fields& f);
};

// The first place named exactly "Live" of a list, if any.
const PlaceView* firstLivePlace(const std::vector<PlaceView>& places);
