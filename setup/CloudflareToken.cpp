/*
 * Keeps one token in the system keyring, and its account id and last check in QSettings. Keyring
 * failures are turned into EngineErrors with a sentence for the user, except in isSet(), which
 * answers false. read() asks for the owner's approval itself through PersonConfirm; remove() does
 * not, so its caller has to ask first. check() hands a token to the engine and leaves storing the
 * result to the caller.
 */
#include "CloudflareToken.h"

#include "Engine.h"
#include "EngineError.h"
#include "Keyring.h"
#include "OwnerApproval.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

QCoro::Task<bool> CloudflareToken::isSet()
{
    try {
        const bool kept = co_await Keyring::current().contains(service, account);
        co_return kept;
    } catch (const Keyring::Failure&) {
        // A caller cannot tell a keyring that failed from one that holds no token.
        co_return false;
    }
}

QCoro::Task<> CloudflareToken::save(QString token)
{
    try {
        co_await Keyring::current().write(service, account, token, label);
    } catch (const Keyring::Failure& failure) {
        throw EngineError(QStringLiteral("The keychain did not keep the token (") + failure.userText()
            + QStringLiteral(")."));
    }
}

QCoro::Task<std::optional<QString>> CloudflareToken::read(QString reason)
{
    // The approval comes before the keyring is touched, so a refusal means that the token is not
    // read at all.
    const bool approved = co_await PersonConfirm::confirm(reason);
    if (!approved)
        co_return std::nullopt;
    try {
        std::optional<QString> token = co_await Keyring::current().read(service, account);
        co_return token;
    } catch (const Keyring::Failure& failure) {
        throw EngineError(QStringLiteral("The keychain did not give the token back (") + failure.userText()
            + QStringLiteral(")."));
    }
}

QCoro::Task<> CloudflareToken::remove()
{
    try {
        co_await Keyring::current().remove(service, account);
    } catch (const Keyring::Failure& failure) {
        throw EngineError(QStringLiteral("The keychain did not remove the token (") + failure.userText()
            + QStringLiteral(")."));
    }
}

std::optional<QString> CloudflareToken::accountID()
{
    // QSettings gives an invalid QVariant for a missing key, which becomes an empty optional here.
    const QVariant value = QSettings().value(accountIDKey);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void CloudflareToken::setAccountID(const std::optional<QString>& id)
{
    QSettings settings;
    // An empty optional deletes the key, so that accountID() finds nothing afterwards.
    if (id)
        settings.setValue(accountIDKey, *id);
    else
        settings.remove(accountIDKey);
}

std::optional<CloudflareCheck> CloudflareToken::lastCheck()
{
    const QVariant value = QSettings().value(lastCheckKey);
    if (!value.isValid())
        return std::nullopt;
    try {
        return Json::read<CloudflareCheck>(Json::parse(value.toByteArray()));
    } catch (const UserError&) {
        return std::nullopt;
    }
}

void CloudflareToken::setLastCheck(const std::optional<CloudflareCheck>& check)
{
    QSettings settings;
    if (check)
        settings.setValue(lastCheckKey, check->encoded());
    else
        settings.remove(lastCheckKey);
}

QCoro::Task<CloudflareCheck> CloudflareToken::check(QString token, std::optional<QString> accountID)
{
    QJsonObject object{{QStringLiteral("token"), token}};
    // Without an account id the key is left out rather than sent as null.
    if (accountID)
        object.insert(QStringLiteral("accountId"), *accountID);
    const QByteArray input = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The words hold only the command's name. The token goes into the input because the arguments
    // of a process can show up in a process list.
    const QStringList words{QStringLiteral("cloudflare-verify")};
    CloudflareCheck result = co_await Engine::call<CloudflareCheck>(words, input);
    // Stamped here in UTC, in place of anything the engine may have put in this field.
    result.checkedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    co_return result;
}

QCoro::Task<bool> PersonConfirm::confirm(QString reason)
{
    OwnerApproval& approval = OwnerApproval::current();
    // Having no way to ask counts as a refusal, so read() stops before the keyring in that case
    // too.
    if (!approval.canAsk())
        co_return false;
    const OwnerApproval::Outcome outcome = co_await approval.ask(reason, QStringLiteral("Cancel"));
    co_return outcome == OwnerApproval::Outcome::approved;
}
