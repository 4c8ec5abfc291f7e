/*
 * Converts the engine's version list from JSON into structs and back under the same keys and in
 * the same order, so what toJson writes has the shape fromJson reads.
 */
#include "VersionChoices.h"

#include <QJsonArray>

VersionChoice VersionChoice::fromJson(const Json::Fields& f)
{
    VersionChoice c;
    c.version = f.req<QString>("version");
    c.note = f.req<QString>("note");
    c.current = f.req<bool>("current");
    c.runs = f.req<QString>("runs");
    c.newBase = f.req<std::vector<QString>>("newBase");
    c.createdAt = f.opt<QString>("createdAt");
    c.detail = f.opt<QString>("detail");
    c.exactLive = f.opt<bool>("exactLive");
    return c;
}

VersionChoices VersionChoices::fromJson(const Json::Fields& f)
{
    VersionChoices c;
    c.live = f.opt<QString>("live");
    c.choices = f.req<std::vector<VersionChoice>>("choices");
    return c;
}

QJsonObject VersionChoice::toJson() const
{
    QJsonArray base;
    for (const QString& name : newBase)
        base.append(name);
    QJsonObject o{{QStringLiteral("version"), version}, {QStringLiteral("note"), note},
        {QStringLiteral("current"), current}, {QStringLiteral("runs"), runs}, {QStringLiteral("newBase"), base}};
    // An unset optional writes no key, neither null nor an empty string, so "absent" and "empty"
    // stay distinct for whoever reads the object back.
    if (createdAt)
        o.insert(QStringLiteral("createdAt"), *createdAt);
    if (detail)
        o.insert(QStringLiteral("detail"), *detail);
    // Tests presence, not value: an exactLive of false is still written, and the key is left out
    // only when the flag was never given.
    if (exactLive)
        o.insert(QStringLiteral("exactLive"), *exactLive);
    return o;
}

QJsonObject VersionChoices::toJson() const
{
    QJsonArray list;
    for (const VersionChoice& choice : choices)
        list.append(choice.toJson());
    QJsonObject o{{QStringLiteral("choices"), list}};
    if (live)
        o.insert(QStringLiteral("live"), *live);
    return o;
}
