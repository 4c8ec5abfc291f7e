/*
 * Decodes the "changes" answer from JSON into nested records: the answer reads its two sides and
 * its room, and each side reads its groups. Sides and groups share one rule for files: a missing
 * key throws, but a value of the wrong type counts as no files.
 */
#include "ChangesRecords.h"

#include <QJsonArray>

#include <cmath>

namespace {

// `files` may be any value, even null, but the key itself is required.
FileCount requiredFiles(const Json::Fields& f)
{
    // Qt gives undefined for an absent key and null for a written null, so only the absent key
    // throws.
    const QJsonValue value = f.object().value(QLatin1String("files"));
    if (value.isUndefined())
        throw DecodeError(f.path() + ".files: missing");
    return FileCount::fromValue(value);
}

} // namespace

FileCount FileCount::fromValue(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Up to 2^53 in size, a whole double converts to qint64 exactly. A fraction such as 2.5
        // gives a count of 0.
        if (std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0)
            return {static_cast<qint64>(d), {}};
        return {};
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        std::vector<QString> names;
        for (const QJsonValue& name : array) {
            // One entry that is not a string discards the whole list: ["a", 3] gives a count of 0,
            // not 1.
            if (!name.isString())
                return {};
            names.push_back(name.toString());
        }
        return {static_cast<qint64>(names.size()), names};
    }
    return {};
}

QJsonValue FileCount::toValue() const
{
    // A list that was read as empty is written back as the number 0.
    if (names.empty())
        return QJsonValue(double(count));
    QJsonArray list;
    for (const QString& name : names)
        list.append(name);
    return list;
}

ChangeGroup ChangeGroup::fromJson(const Json::Fields& f)
{
    ChangeGroup g;
    g.code = f.req<QString>("code");
    g.name = f.req<QString>("name");
    g.kind = f.req<QString>("kind");
    g.files = requiredFiles(f);
    return g;
}

ChangeSide ChangeSide::fromJson(const Json::Fields& f)
{
    ChangeSide s;
    s.processes = f.req<qint64>("processes");
    s.files = requiredFiles(f);
    s.since = f.opt<QString>("since");
    s.latest = f.opt<QString>("latest");
    s.by = f.opt<QString>("by");
    s.summary = f.opt<QString>("summary");
    s.groups = f.opt<std::vector<ChangeGroup>>("groups");
    return s;
}

ChangesRoom ChangesRoom::fromJson(const Json::Fields& f)
{
    ChangesRoom r;
    r.name = f.opt<QString>("name");
    r.ref = f.opt<QString>("ref");
    r.version = f.opt<QString>("version");
    r.fresh = f.opt<bool>("fresh");
    r.verifiedAt = f.opt<QString>("verifiedAt");
    return r;
}

ChangesAnswer ChangesAnswer::fromJson(const Json::Fields& f)
{
    ChangesAnswer a;
    a.relation = f.req<QString>("relation");
    a.here = f.opt<ChangeSide>("here");
    a.live = f.opt<ChangeSide>("live");
    a.room = f.opt<ChangesRoom>("room");
    a.note = f.opt<QString>("note");
    return a;
}
