/*
 * Turns a presence into the words shown or read out for a switch, and into whether a click acts.
 * Nothing is stored, so the same arguments give the same answer. The tooltip and the hint are
 * ladders of early returns in which the order of the tests is the priority: a hold that cancels
 * outranks a click that opens the app, which outranks a hold that stops, then a start.
 */
#include "PointSwitchTexts.h"

namespace PointSwitchTexts {

using Tone = PointSwitchPresence::Tone;
using GridClick = PointSwitchPresence::GridClick;

bool clickable(const PointSwitchPresence& p, bool compact)
{
    if (p.clickStarts || p.clickOpensApp)
        return true;
    // On a compact point the grid click alone decides from here on, so clickConnects and getLive
    // do not make it clickable.
    if (compact)
        return p.gridClick == GridClick::open;
    return p.clickConnects || p.getLive;
}

QString tooltip(const PointSwitchPresence& p, const QString& name, bool compact)
{
    if (p.holdCancels)
        return QStringLiteral("Hold to cancel");
    if (p.clickOpensApp)
        return QStringLiteral("Click to open · Hold to stop");
    // A stopping hold without asksPerson falls through, and ends with no tooltip unless a later
    // test matches.
    if (p.holdStops && p.asksPerson)
        return compact ? QStringLiteral("Open ") + name + QStringLiteral(" · Hold to stop")
                       : QStringLiteral("Hold to stop");
    if (p.clickStarts) {
        // Settling is tested before the tone, so a presence that is both settling and failed reads
        // "Start again".
        if (p.settling)
            return QStringLiteral("Start again");
        if (p.tone == Tone::failed)
            return QStringLiteral("Try again");
        return QStringLiteral("Start");
    }
    if (compact && p.gridClick == GridClick::open)
        return QStringLiteral("Open ") + name;
    return {};
}

QString label(const PointSwitchPresence& p, const QString& name)
{
    if (p.holdStops)
        return name + QStringLiteral(" is running");
    return name + QStringLiteral(", ") + p.shortWord;
}

QString hint(const PointSwitchPresence& p, const QString& name, bool compact)
{
    if (p.holdCancels)
        return QStringLiteral("Hold to cancel the start");
    if (p.clickOpensApp)
        return QStringLiteral("Opens in your browser. Hold to stop");
    // Unlike the tooltip, this does not need asksPerson: a stopping hold is described whenever it
    // exists.
    if (p.holdStops)
        return compact ? QStringLiteral("Opens ") + name + QStringLiteral(". Hold to stop")
                       : QStringLiteral("Hold to stop");
    if (p.clickStarts) {
        if (p.settling)
            return QStringLiteral("Starts the company again");
        if (p.tone == Tone::failed)
            return QStringLiteral("Tries again");
        return QStringLiteral("Starts the company");
    }
    if (compact && p.gridClick == GridClick::open)
        return QStringLiteral("Opens ") + name;
    // Must stay ahead of the connect flags, or a retry that also offers connect would read as a
    // first connection.
    if (p.retriesConnect)
        return QStringLiteral("Tries to connect again");
    if (p.openBrowser)
        return QStringLiteral("Opens the request in your browser");
    if (p.connect || p.connectAgain)
        return QStringLiteral("Connects this computer in your browser");
    if (p.getLive)
        return QStringLiteral("Opens Get Live's state");
    return {};
}

QString holdActionName(const PointSwitchPresence& p)
{
    return p.holdCancels ? QStringLiteral("Cancel") : QStringLiteral("Stop");
}

} // namespace PointSwitchTexts
