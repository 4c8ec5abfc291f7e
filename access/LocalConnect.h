#pragma once

#include "LocalDeviceProfile.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// What the user has to do about this computer's device access.
struct LocalNeed {
    enum class Kind {
        confirm,
        connect,
        connectAgain,
        waitingForOwner,
        preparing,
        unavailable,
        setupFailed,
        releaseRequired,
        releasePending,
        unknown,
        none,
    };

    Kind kind = Kind::none;
    // Only for confirm: the request must be staged again first.
    bool restage = false;

    constexpr LocalNeed(Kind k = Kind::none) : kind(k) {}
    static constexpr LocalNeed confirm(bool restage)
    {
        LocalNeed need(Kind::confirm);
        need.restage = restage;
        return need;
    }

    friend constexpr bool operator==(const LocalNeed& a, const LocalNeed& b)
    {
        return a.kind == b.kind && (a.kind != Kind::confirm || a.restage == b.restage);
    }
};

// What a connect does next.
struct LocalConnectStep {
    enum class Kind { newRequest, continueRequest, none };

    Kind kind = Kind::none;
    // Only for newRequest: the request starts over and a key prepared before is not reused.
    bool fresh = false;

    constexpr LocalConnectStep(Kind k = Kind::none) : kind(k) {}
    static constexpr LocalConnectStep newRequest(bool fresh)
    {
        LocalConnectStep step(Kind::newRequest);
        step.fresh = fresh;
        return step;
    }

    friend constexpr bool operator==(const LocalConnectStep& a, const LocalConnectStep& b)
    {
        return a.kind == b.kind && (a.kind != Kind::newRequest || a.fresh == b.fresh);
    }
};

// The phases of a running connect, each with its progress line.
enum class ConnectPhase : int { checking = 0, stopping = 1, key = 2, sending = 3, browser = 4 };

std::optional<ConnectPhase> connectPhase(int rawValue);
QString line(ConnectPhase phase);

// The decisions on the engine's device access state words. Words compare exactly, case included.
namespace LocalConnect {

// "ready", "local-ready": the access is in force.
const QSet<QString>& connected();
// "revoked", "expired": the approval ended.
const QSet<QString>& ended();

LocalNeed need(const std::optional<QString>& state);
LocalConnectStep step(const std::optional<QString>& state, bool fresh);
std::optional<LocalDeviceProfile> profile(const std::vector<LocalDeviceProfile>& offered,
                                          std::optional<LocalDeviceProfile> previous);
// The title of the More menu's connect row; none means no row.
std::optional<QString> menuRow(const std::optional<QString>& state);
// Whether the access may have moved outside the program, so it is worth reading again.
bool followsOutside(const std::optional<QString>& state);

} // namespace LocalConnect
