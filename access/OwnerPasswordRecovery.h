#pragma once

#include "HttpsProbe.h"
#include "Json.h"
#include "UserError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <tuple>

// Where a company's Live owner password reset happens, as the engine names it: the room, the web
// origin, and the ssh host, user and key that reach the Live server.
struct OwnerPasswordRecoveryTarget {
    QString company;
    QString room;
    QString origin;
    QString host;
    QString user;
    QString key;

    static OwnerPasswordRecoveryTarget fromJson(const Json::Fields& f);

    // The validity rule: every pattern must match the whole text, case-sensitively.
    bool matches(const QString& companyID) const;

    friend bool operator==(const OwnerPasswordRecoveryTarget&, const OwnerPasswordRecoveryTarget&) = default;
};

// The one-time owner password link: the Live page check, the owner's approval, then the Live
// server's recovery program over ssh. Never instantiated.
class OwnerPasswordRecovery {
public:
    OwnerPasswordRecovery() = delete;

    // A refusal of the recovery flow, with one finished sentence for the user.
    class Refusal : public UserError {
    public:
        explicit Refusal(std::optional<QString> errorDescription)
            : UserError(errorDescription.value_or(QString())), errorDescription_(std::move(errorDescription)) {}
        const std::optional<QString>& errorDescription() const noexcept { return errorDescription_; }

    private:
        std::optional<QString> errorDescription_;
    };

    // The person or the caller cancelled: callers drop it without a message.
    class Cancelled : public std::exception {
    public:
        const char* what() const noexcept override { return "cancelled"; }
    };

    // A failing read of the ssh output, with the system's reason.
    class ReadError : public UserError {
    public:
        using UserError::UserError;
    };

    // The result of the Live page check.
    struct BrowserCheck {
        enum class Case { httpStatus, supported, unreachable, redirected, invalidResponse, unsupported, incompatible };
        Case which = Case::unreachable;
        int status = 0; // httpStatus only

        static BrowserCheck of(Case c) { return {c, 0}; }
        static BrowserCheck http(int code) { return {Case::httpStatus, code}; }
        // The sentence shown when the check does not allow a reset; none for `supported`.
        std::optional<QString> message() const;
        friend bool operator==(const BrowserCheck&, const BrowserCheck&) = default;
    };

    // The request step: one bare HTTPS GET; tests may put their own in its place.
    using Send = std::function<QCoro::Task<HttpsProbeResult>(HttpsProbeRequest)>;

    // The GET of origin + "/?recovery=1&add-account=1" without cookies, cache, credentials or
    // redirects. Never throws. `send` replaces the request step (tests).
    static QCoro::Task<BrowserCheck> checkBrowser(OwnerPasswordRecoveryTarget target, Send send = {});

    // The entry: the page check, then the approval, then the ssh step. Throws Refusal, Cancelled
    // or ReadError. `cancelled`, when given, is asked once right after the page check.
    static QCoro::Task<QUrl> openableLink(OwnerPasswordRecoveryTarget target, QString companyName,
                                          std::optional<QString> reason = std::nullopt,
                                          std::function<bool()> cancelled = {});

    // Judges a reply of the recovery program: its bytes, ssh's exit status and the target.
    static QUrl link(const QByteArray& reply, qint32 exit, const OwnerPasswordRecoveryTarget& target);

    // The ssh arguments and environment of the step for a target (no process is started), or the
    // refusal that stops it first.
    struct SshRun {
        QStringList arguments;
        QMap<QString, QString> environment;
    };
    static SshRun sshRun(const OwnerPasswordRecoveryTarget& target);

    // The blocking ssh step. Runs only off the main thread.
    static QUrl issue(const OwnerPasswordRecoveryTarget& target);

    static inline const QString marker = QStringLiteral("QV_OWNER_PASSWORD_LINK_V1 ");
    static inline const QString program = QStringLiteral("/usr/local/bin/quorvane-owner-recovery");
    static constexpr int frameLimit = 1024;

    // How long the server has to answer before ssh is terminated. Tests shorten it.
    static std::chrono::milliseconds deadline();
    static void setDeadline(std::chrono::milliseconds deadline);
};
