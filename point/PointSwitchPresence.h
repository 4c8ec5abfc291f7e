#pragma once

#include "PointState.h"

#include <QString>

#include <initializer_list>

// What the point's switch reads of a company's presence. The point does not know the store: its
// owner fills this from the store's presence (the derived rules included) for every change.
struct PointSwitchPresence {
    // The actions of a presence that the switch looks for.
    enum class Action { open, connect, connectAgain, openBrowser, getLive };
    // How a presence reads: plainly, asking the person, or failed.
    enum class Tone { plain, needs, failed };
    // What a click on a compact point does.
    enum class GridClick { start, openApp, open, nudgeCancel, none };

    PointState point = PointState::stopped();
    bool change = false;
    QString shortWord;
    bool open = false;          // actions contain open
    bool connect = false;       // actions contain connect
    bool connectAgain = false;  // actions contain connectAgain
    bool openBrowser = false;   // actions contain openBrowser
    bool getLive = false;       // actions contain getLive
    bool clickStarts = false;
    bool holdStops = false;
    bool holdCancels = false;
    bool settling = false;
    bool asksPerson = false;
    bool retriesConnect = false;
    // Derived by the store; carried as the store reports them.
    bool clickOpensApp = false;
    bool clickConnects = false;
    Tone tone = Tone::plain;
    GridClick gridClick = GridClick::none;

    bool holds() const { return holdStops || holdCancels; }
    bool has(Action action) const;

    friend bool operator==(const PointSwitchPresence&, const PointSwitchPresence&) = default;
};

inline bool PointSwitchPresence::has(Action action) const
{
    switch (action) {
    case Action::open:
        return open;
    case Action::connect:
        return connect;
    case Action::connectAgain:
        return connectAgain;
    case Action::openBrowser:
        return openBrowser;
    case Action::getLive:
        return getLive;
    }
    return false;
}
