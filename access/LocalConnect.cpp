/*
 * Turns the engine's state word into what the user is told and what a connect does. need() is the
 * one place that sorts the words into kinds; step(), menuRow() and followsOutside() switch on its
 * answer, so a new word is added there first. profile() separately picks the access profile from
 * an offer. The functions depend on their arguments alone and change nothing.
 */
#include "LocalConnect.h"

#include <algorithm>

using Need = LocalNeed::Kind;
using Step = LocalConnectStep::Kind;

// The bounds repeat the first and last values of ConnectPhase and must move with them, or the cast
// would yield a phase that line() has no text for.
std::optional<ConnectPhase> connectPhase(int rawValue)
{
    if (rawValue < 0 || rawValue > 4)
        return std::nullopt;
    return static_cast<ConnectPhase>(rawValue);
}

QString line(ConnectPhase phase)
{
    switch (phase) {
    case ConnectPhase::checking:
        return QStringLiteral("Asking Live how this computer connects");
    case ConnectPhase::stopping:
        return QStringLiteral("Stopping on this computer first");
    case ConnectPhase::key:
        return QStringLiteral("Making this computer's key");
    case ConnectPhase::sending:
        return QStringLiteral("Sending the request to Live");
    case ConnectPhase::browser:
        return QStringLiteral("Opening your browser");
    }
    return {};
}

namespace LocalConnect {

const QSet<QString>& connected()
{
    static const QSet<QString> words{QStringLiteral("ready"), QStringLiteral("local-ready")};
    return words;
}

const QSet<QString>& ended()
{
    static const QSet<QString> words{QStringLiteral("revoked"), QStringLiteral("expired")};
    return words;
}

// A missing state and a connected one both give `none`, so callers that must tell them apart look
// at the state itself. A word not listed gives `unknown`, which starts nothing in step().
LocalNeed need(const std::optional<QString>& state)
{
    if (!state)
        return Need::none;
    const QString& w = *state;
    if (w == u"request-required" || w == u"discover-required")
        return Need::connect;
    if (w == u"revoked" || w == u"expired")
        return Need::connectAgain;
    if (w == u"awaiting_confirmation")
        return LocalNeed::confirm(false);
    if (w == u"restage-required")
        return LocalNeed::confirm(true);
    if (w == u"requested")
        return Need::waitingForOwner;
    if (w == u"approved" || w == u"provisioning")
        return Need::preparing;
    if (w == u"setup-required")
        return Need::unavailable;
    if (w == u"failed")
        return Need::setupFailed;
    if (w == u"release-required")
        return Need::releaseRequired;
    if (w == u"release-pending")
        return Need::releasePending;
    if (connected().contains(w))
        return Need::none;
    return Need::unknown;
}

// `fresh` matters only while a request is open: “requested” gives no step without it and a new
// request with it. An ended or failed access starts over either way, while “setup-required” still
// allows a first request.
LocalConnectStep step(const std::optional<QString>& state, bool fresh)
{
    switch (need(state).kind) {
    case Need::confirm:
        return fresh ? LocalConnectStep::newRequest(true) : LocalConnectStep(Step::continueRequest);
    case Need::connect:
    case Need::unavailable:
        return LocalConnectStep::newRequest(false);
    case Need::connectAgain:
    case Need::setupFailed:
        return LocalConnectStep::newRequest(true);
    case Need::waitingForOwner:
        return fresh ? LocalConnectStep::newRequest(true) : LocalConnectStep(Step::none);
    case Need::preparing:
    case Need::releaseRequired:
    case Need::releasePending:
    case Need::unknown:
    case Need::none:
        return Step::none;
    }
    return Step::none;
}

// An earlier profile wins if still offered, then devicePossession; userVerification is taken
// unasked only as the sole offer. With both offered, previous userVerification is kept, while no
// previous gives devicePossession. None means that nothing could be settled.
std::optional<LocalDeviceProfile> profile(const std::vector<LocalDeviceProfile>& offered,
                                          std::optional<LocalDeviceProfile> previous)
{
    const auto offers = [&](LocalDeviceProfile p) {
        return std::find(offered.begin(), offered.end(), p) != offered.end();
    };
    if (previous && offers(*previous))
        return previous;
    if (offers(LocalDeviceProfile::devicePossession))
        return LocalDeviceProfile::devicePossession;
    if (offered.size() == 1 && offered.front() == LocalDeviceProfile::userVerification)
        return LocalDeviceProfile::userVerification;
    return std::nullopt;
}

std::optional<QString> menuRow(const std::optional<QString>& state)
{
    switch (need(state).kind) {
    case Need::connect:
    case Need::unavailable:
        return QStringLiteral("Connect this computer");
    case Need::connectAgain:
    case Need::setupFailed:
        return QStringLiteral("Connect again");
    default:
        return std::nullopt;
    }
}

bool followsOutside(const std::optional<QString>& state)
{
    switch (need(state).kind) {
    case Need::connect:
    case Need::connectAgain:
    case Need::setupFailed:
    case Need::releaseRequired:
    case Need::unknown:
    case Need::none:
        // A missing state arrives here as `none` and gives true, since nothing has been read yet.
        // A known word in this group gives false: “ready” or “revoked” is not read again.
        return !state.has_value();
    case Need::confirm:
    case Need::waitingForOwner:
    case Need::preparing:
    case Need::unavailable:
    case Need::releasePending:
        return true;
    }
    return false;
}

} // namespace LocalConnect
