#pragma once

#include "ChangesRecords.h"
#include "CompanyRecords.h"
#include "PlaceRecords.h"
#include "TrialStatus.h"
#include "VersionChoices.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <set>

// A company's state on this computer, as the views tell it.
enum class HereState { notConnected, stopped, starting, running, trial, problem };

// How the work here and Live relate, with the changes answer's words.
enum class Relation { same, ahead, behind, both, unknown };
std::optional<Relation> enumFromWord(Relation, const QString& word);
QString word(Relation relation);

// What the store knows of one company across this computer, Live, its changes, the versions
// offered and a change being tried. Built fresh by Store::facts for every question; never kept.
struct CompanyFacts {
    Company company;
    // The company's place named "Live"; none before the places are read or without one.
    std::optional<PlaceView> live;
    // This computer's device access is in force; none without a reading.
    std::optional<bool> connected;
    // This computer's approval on Live has ended.
    bool accessEnded = false;
    ChangesState changes = ChangesState::loading();
    std::optional<VersionChoices> choices;
    std::optional<TrialStatus> trial;
    // Versions the user put off for this company.
    std::set<QString> later;
    // Engine command words the installed engine does not know.
    std::set<QString> missing;

    HereState here() const;
    bool isRunning() const;
    // The engine reports it running, but its start still goes on.
    bool startGoesOn() const;
    // The address the company answers under on this computer, without a scheme.
    QString hereAddress() const;
    bool liveOnline() const;
    std::optional<QString> liveVersion() const;
    std::optional<QString> liveHost() const;
    std::optional<QUrl> liveURL() const;
    // What was built here that Live lacks.
    std::optional<ChangeSide> builtHere() const;
    // What is newer on Live than here.
    std::optional<ChangeSide> newerOnLive() const;
    // The version to offer as an update: the newest offered one that is newer than the installed
    // version and not put off; the engine's order decides between equal versions.
    std::optional<VersionChoice> update() const;
};
