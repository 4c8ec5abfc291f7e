#pragma once

#include "PointState.h"

#include <QString>

#include <optional>
#include <vector>

// The buttons of a company's action row, in the row's order.
enum class PresenceAction { open, connect, connectAgain, openBrowser, freshRequest, getLive, tryAgain, getHelp, showLog, setUp };

// The state of Live for the footer: quiet shows plain "Live".
enum class LiveWord { quiet, updating, noAnswer, refused, keyNotConfirmed };

// What a click on a compact point in the grid does.
enum class OrbClick { start, openApp, open, nudgeCancel, none };

// What one company shows and offers now: its point, word, line and buttons, and how a click and
// a hold on the point act. Derived by Store::presence for every view that draws; never kept.
struct Presence {
    // The colour class of the word.
    enum class Tone { plain, needs, failed };

    PointState point = PointState::stopped();
    QString word;
    QString line;
    // A shorter word for lists and the grid, when it differs from `word`.
    std::optional<QString> listWord;
    // The line is the company's address on this computer.
    bool lineIsAddress = false;
    std::vector<PresenceAction> actions;
    bool clickStarts = false;
    bool holdStops = false;
    bool holdCancels = false;
    // A stop or cancel is in progress.
    bool settling = false;
    // The company runs a change being tried, not the released version.
    bool change = false;
    LiveWord live = LiveWord::quiet;
    // The company waits for the user.
    bool asksPerson = false;
    // "Try again" and a click repeat the failed connect.
    bool retriesConnect = false;
    // A new access request first stops the company on this computer.
    bool stopsFirst = false;

    bool has(PresenceAction action) const;
    bool holds() const;
    bool clickOpensApp() const;
    bool clickConnects() const;
    const QString& shortWord() const;
    Tone tone() const;
    bool runsPlainly() const;
    OrbClick gridClick() const;

    friend bool operator==(const Presence&, const Presence&) = default;
};
