/*
 * Turns a Presence into the plain values that the state word and the point switch draw from. Both
 * results are snapshots: methods such as shortWord() and gridClick() are evaluated here, so a
 * changed presence has to be converted again, as the grid's cells do on each refresh.
 */
#include "PresenceLooks.h"

WordLook wordLook(const Presence& presence)
{
    WordLook look;
    look.word = presence.shortWord();
    look.runsPlainly = presence.runsPlainly();
    look.asksPerson = presence.asksPerson;
    // At most one of these two flags is true, as both test the same kind; for other kinds both
    // stay false.
    look.pointNeedsYou = presence.point.kind() == PointState::Kind::needsYou;
    look.pointFailed = presence.point.kind() == PointState::Kind::failed;
    return look;
}

namespace {

// Maps by name, not by number, so the two enums may order their values differently. Plain, and a
// value outside the cases, ends as plain.
PointSwitchPresence::Tone switchTone(Presence::Tone tone)
{
    switch (tone) {
    case Presence::Tone::needs: return PointSwitchPresence::Tone::needs;
    case Presence::Tone::failed: return PointSwitchPresence::Tone::failed;
    case Presence::Tone::plain: break;
    }
    return PointSwitchPresence::Tone::plain;
}

PointSwitchPresence::GridClick switchGridClick(OrbClick click)
{
    switch (click) {
    case OrbClick::start: return PointSwitchPresence::GridClick::start;
    case OrbClick::openApp: return PointSwitchPresence::GridClick::openApp;
    case OrbClick::open: return PointSwitchPresence::GridClick::open;
    case OrbClick::nudgeCancel: return PointSwitchPresence::GridClick::nudgeCancel;
    case OrbClick::none: break;
    }
    // Reached for none and for a value outside the cases, so an unknown click does nothing.
    return PointSwitchPresence::GridClick::none;
}

} // namespace

PointSwitchPresence switchPresence(const Presence& presence)
{
    PointSwitchPresence p;
    p.point = presence.point;
    p.change = presence.change;
    p.shortWord = presence.shortWord();
    // The switch gets one flag for each action it asks about, not the presence's set of actions.
    p.open = presence.has(PresenceAction::open);
    p.connect = presence.has(PresenceAction::connect);
    p.connectAgain = presence.has(PresenceAction::connectAgain);
    p.openBrowser = presence.has(PresenceAction::openBrowser);
    p.getLive = presence.has(PresenceAction::getLive);
    p.clickStarts = presence.clickStarts;
    p.holdStops = presence.holdStops;
    p.holdCancels = presence.holdCancels;
    p.settling = presence.settling;
    p.asksPerson = presence.asksPerson;
    p.retriesConnect = presence.retriesConnect;
    p.clickOpensApp = presence.clickOpensApp();
    p.clickConnects = presence.clickConnects();
    p.tone = switchTone(presence.tone());
    p.gridClick = switchGridClick(presence.gridClick());
    return p;
}
