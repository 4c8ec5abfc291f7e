#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// One JSON line of a streamed engine run (also the lines of a dry run). Read leniently: a field of
// the wrong type reads as absent and the rest of the line stands, so an engine that retypes a field
// never stops a run. The payload records are strict inside: one bad field drops the whole payload.

struct VersionRef {
    std::optional<QString> version;
    std::optional<QString> ref;

    static VersionRef fromJson(const Json::Fields& f);
    QJsonObject toJson() const;
    auto tied() const { return std::tie(version, ref); }
};

struct LostSpan {
    std::optional<QString> from;
    std::optional<QString> to;

    static LostSpan fromJson(const Json::Fields& f);
    QJsonObject toJson() const;
    auto tied() const { return std::tie(from, to); }
};

struct Committed {
    std::optional<QString> ref;
    std::optional<qint64> files;
    std::optional<QString> message;

    static Committed fromJson(const Json::Fields& f);
    QJsonObject toJson() const;
    auto tied() const { return std::tie(ref, files, message); }
    // The first line of the message that is not empty; only a lone line feed ends a line.
    std::optional<QString> title() const;
};

struct WayBackInfo {
    std::optional<QString> until;
    std::optional<QString> sentence;

    static WayBackInfo fromJson(const Json::Fields& f);
    QJsonObject toJson() const;
    auto tied() const { return std::tie(until, sentence); }
};

struct PushInfo {
    std::optional<QString> remote;
    std::optional<QString> branch;
    std::optional<bool> pushed;
    std::optional<QString> note;

    static PushInfo fromJson(const Json::Fields& f);
    QJsonObject toJson() const;
    auto tied() const { return std::tie(remote, branch, pushed, note); }
};

struct MacInfo {
    std::optional<std::vector<QString>> unappliedDatabaseFiles;

    static MacInfo fromJson(const Json::Fields& f);
    QJsonObject toJson() const;
    auto tied() const { return std::tie(unappliedDatabaseFiles); }
};

struct StreamLine {
    enum class Upload { progress, verified };
    friend std::optional<Upload> enumFromWord(Upload, const QString& word);
    friend QString word(Upload upload);

    std::optional<QString> kind;
    std::optional<QString> step;
    std::optional<QString> state;
    std::optional<QString> line;
    std::optional<Upload> upload;
    std::optional<QString> where;
    std::optional<bool> ok;
    std::optional<QString> reason;
    std::optional<QString> error;
    std::optional<bool> dryRun;
    std::optional<VersionRef> from;
    std::optional<VersionRef> to;
    std::optional<LostSpan> lost;
    std::optional<QString> until;
    std::optional<QString> before;
    std::optional<QString> after;
    std::optional<Committed> committed;
    std::optional<WayBackInfo> wayBack;
    std::optional<PushInfo> push;
    std::optional<QString> offer;
    std::optional<std::vector<QString>> clashes;
    std::optional<QString> needs;
    std::optional<MacInfo> mac;
    std::optional<QString> way;

    // Lenient: only a value that is not an object fails (as a DecodeError).
    static StreamLine fromJson(const Json::Fields& f);
    // One line of output; none when it is not a JSON object.
    static std::optional<StreamLine> parse(const QByteArray& line);
    // The same keys back; absent fields are left out.
    QJsonObject toJson() const;

    auto tied() const
    {
        return std::tie(kind, step, state, line, upload, where, ok, reason, error, dryRun, from, to, lost, until,
            before, after, committed, wayBack, push, offer, clashes, needs, mac, way);
    }
};

// The confirmed line of a trial upload, kept across the lines of a run.
class TrialUploadReceipt {
public:
    void take(const QString& state, std::optional<StreamLine::Upload> upload, const QString& line);
    // The confirmed line once the step's current line has moved on from it.
    std::optional<QString> additionalLine() const;

    bool operator==(const TrialUploadReceipt& other) const = default;

private:
    std::optional<QString> confirmed_;
    bool isCurrentLine_ = false;
};
