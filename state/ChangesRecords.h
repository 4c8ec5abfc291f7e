#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QJsonValue>
#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// The answer of "changes": the work on this computer against Live and the shared test room.

// A number of files, with their names when the engine gives them. On the wire one value: an
// integer, or a list of names; anything else reads as no files and never fails the answer.
struct FileCount {
    qint64 count = 0;
    std::vector<QString> names;

    static FileCount fromValue(const QJsonValue& value);
    // Written back: the names when there are any, else the count.
    QJsonValue toValue() const;
    auto tied() const { return std::tie(count, names); }
};

struct ChangeGroup {
    QString code;
    QString name;
    QString kind;
    FileCount files;

    static ChangeGroup fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(code, name, kind, files); }
};

struct ChangeSide {
    qint64 processes = 0;
    FileCount files;
    std::optional<QString> since;
    std::optional<QString> latest;
    std::optional<QString> by;
    std::optional<QString> summary;
    std::optional<std::vector<ChangeGroup>> groups;

    static ChangeSide fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(processes, files, since, latest, by, summary, groups); }
};

struct ChangesRoom {
    std::optional<QString> name;
    std::optional<QString> ref;
    std::optional<QString> version;
    std::optional<bool> fresh;
    std::optional<QString> verifiedAt;

    static ChangesRoom fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(name, ref, version, fresh, verifiedAt); }
};

struct ChangesAnswer {
    QString relation;
    std::optional<ChangeSide> here;
    std::optional<ChangeSide> live;
    std::optional<ChangesRoom> room;
    std::optional<QString> note;

    static ChangesAnswer fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(relation, here, live, room, note); }
};

// What the store knows of one company's changes. A company without an entry counts as loading.
class ChangesState {
public:
    enum class Kind { value, loading, unavailable };

    static ChangesState value(ChangesAnswer answer) { return ChangesState(Kind::value, std::move(answer)); }
    static ChangesState loading() { return ChangesState(Kind::loading, std::nullopt); }
    static ChangesState unavailable() { return ChangesState(Kind::unavailable, std::nullopt); }

    Kind kind() const { return kind_; }
    // The answer of a `value` state; none otherwise.
    const std::optional<ChangesAnswer>& answer() const { return answer_; }

    friend bool operator==(const ChangesState& a, const ChangesState& b)
    {
        return a.kind_ == b.kind_ && Records::same(a.answer_, b.answer_);
    }

private:
    ChangesState(Kind kind, std::optional<ChangesAnswer> answer) : kind_(kind), answer_(std::move(answer)) {}

    Kind kind_;
    std::optional<ChangesAnswer> answer_;
};

template <>
struct Json::Reader<FileCount> {
    static FileCount read(const QJsonValue& v, const QString&) { return FileCount::fromValue(v); }
};
