/*
 * Answers questions about one company's presence from its own fields, without changing them. Some
 * answers build on others: runsPlainly needs tone, and gridClick reduces the flags to one action
 * by taking the first rule that fits.
 */
#include "Presence.h"

#include <algorithm>

bool Presence::has(PresenceAction action) const
{
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

bool Presence::holds() const
{
    return holdStops || holdCancels;
}

bool Presence::clickOpensApp() const
{
    return holdStops && !asksPerson && has(PresenceAction::open);
}

bool Presence::clickConnects() const
{
    return retriesConnect || has(PresenceAction::connect) || has(PresenceAction::connectAgain)
        || has(PresenceAction::openBrowser);
}

const QString& Presence::shortWord() const
{
    return listWord ? *listWord : word;
}

Presence::Tone Presence::tone() const
{
    // Waiting for the user outranks the point, so even a failed point gets the needs tone.
    if (asksPerson)
        return Tone::needs;
    switch (point.kind()) {
    case PointState::Kind::needsYou: return Tone::needs;
    case PointState::Kind::failed: return Tone::failed;
    default: return Tone::plain;
    }
}

bool Presence::runsPlainly() const
{
    return holdStops && tone() == Tone::plain;
}

OrbClick Presence::gridClick() const
{
    // The order decides: asksPerson together with holdStops gives open, not openApp, and
    // clickStarts wins over settling.
    if (holdCancels)
        return OrbClick::nudgeCancel;
    if (asksPerson)
        return OrbClick::open;
    if (holdStops && has(PresenceAction::open))
        return OrbClick::openApp;
    if (clickStarts)
        return OrbClick::start;
    if (settling)
        return OrbClick::none;
    return OrbClick::open;
}
