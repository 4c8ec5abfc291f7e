/*
 * Turns the result of a token check into JSON and back. Both directions use the same keys, so the
 * compact bytes from encoded() can be read again by fromJson(); a key renamed on one side only
 * would break that.
 */
#include "CloudflareCheck.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonArray namedList(const std::vector<CloudflareCheck::Named>& list)
{
    QJsonArray out;
    for (const CloudflareCheck::Named& named : list)
        out.append(named.toJson());
    return out;
}

} // namespace

QJsonObject CloudflareCheck::Named::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

// ok, status, accounts and zones are read as required fields, while expires, problem and checkedAt
// may be missing and then stay empty.
CloudflareCheck CloudflareCheck::fromJson(const Json::Fields& f)
{
    CloudflareCheck check;
    check.ok = f.req<bool>("ok");
    check.status = f.req<QString>("status");
    check.expires = f.opt<QString>("expires");
    check.accounts = f.req<std::vector<Named>>("accounts");
    check.zones = f.req<std::vector<Named>>("zones");
    check.problem = f.opt<QString>("problem");
    check.checkedAt = f.opt<QString>("checkedAt");
    return check;
}

QJsonObject CloudflareCheck::toJson() const
{
    QJsonObject object{{QStringLiteral("ok"), ok},
        {QStringLiteral("status"), status},
        {QStringLiteral("accounts"), namedList(accounts)},
        {QStringLiteral("zones"), namedList(zones)}};
    // An empty optional gets no key at all rather than a null, which matches the optional reads in
    // fromJson().
    if (expires)
        object.insert(QStringLiteral("expires"), *expires);
    if (problem)
        object.insert(QStringLiteral("problem"), *problem);
    if (checkedAt)
        object.insert(QStringLiteral("checkedAt"), *checkedAt);
    return object;
}

QByteArray CloudflareCheck::encoded() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}
