#pragma once

#include "CloudflareCheck.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The one Cloudflare API token of the person who uses this computer, kept in the system keyring,
// with the optional account id and the last check kept in the settings. The token is never shown
// again once kept: it is read back only to be checked, after the device owner approved.
namespace CloudflareToken {

inline const QString service = QStringLiteral("quorvane.cloudflare");
inline const QString account = QStringLiteral("api-token");
inline const QString label = QStringLiteral("Quorvane: Cloudflare API token");
inline const QString accountIDKey = QStringLiteral("cloudflareAccountID");
inline const QString lastCheckKey = QStringLiteral("cloudflareCheck");

// Whether the keyring holds the token; false too when the keyring cannot be asked. Asks no
// approval, and the token it reads to know is dropped at once.
QCoro::Task<bool> isSet();
// Keeps the token, one item however often saved. Throws EngineError with a sentence for the user
// when the keyring does not keep it; nothing is written anywhere else.
QCoro::Task<> save(QString token);
// The token, after the device owner approved for `reason`; nothing when they did not, or when
// none is kept. Throws EngineError when the keyring cannot be read.
QCoro::Task<std::optional<QString>> read(QString reason);
// Deletes the token. Throws EngineError when the keyring could not delete it.
QCoro::Task<> remove();

std::optional<QString> accountID();
// Nothing removes the setting.
void setAccountID(const std::optional<QString>& id);

// Nothing when none is kept or the kept data does not decode (it stays in place).
std::optional<CloudflareCheck> lastCheck();
void setLastCheck(const std::optional<CloudflareCheck>& check);

// Asks the engine whether the token works; the token travels on standard input only. The
// answer's checkedAt is this computer's time of the check. Stores nothing.
QCoro::Task<CloudflareCheck> check(QString token, std::optional<QString> accountID);

} // namespace CloudflareToken

// The device owner's approval before the token is read back or removed.
namespace PersonConfirm {

inline const QString checkReason = QStringLiteral("check the Cloudflare token");
inline const QString removeReason = QStringLiteral("remove the Cloudflare token from this Mac");

// True only when the owner approved; a cancel, a wrong answer or no way to ask give false, and
// no error reaches the caller.
QCoro::Task<bool> confirm(QString reason);

} // namespace PersonConfirm
