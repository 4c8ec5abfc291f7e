/*
 * Holds the decoded answers about work folders and test room requests as plain values.
 * FrameFolders and LiveFolders are the outermost records, and the others sit inside them; each has
 * the static fromJson that makes Json::Reader accept it, alone, in a list or as an optional. Where
 * a record has tied(), it lists the members in a fixed order, so two records can be compared as
 * tuples. A member left out of tied() would go unnoticed in such a comparison.
 */
#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// Work folders on this Mac ("frame-folders"), a company's folders held against Live ("frame-folders"
// with the id) and the requests of the shared test room.

struct BaseDiff {
    // Vectors compare element by element, so the same entries in another order make two diffs
    // unequal.
    std::vector<QString> added;
    std::vector<QString> changed;
    std::vector<QString> missing;

    static BaseDiff fromJson(const Json::Fields& f);
    // The tuple holds references into this record and must not outlive it; copy the members to
    // keep them longer.
    auto tied() const { return std::tie(added, changed, missing); }
};

struct ChangeNote {
    QString title;
    std::optional<QString> by;
    std::optional<QString> state;
    std::optional<QString> look;

    static ChangeNote fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(title, by, state, look); }
};

struct FrameFolder {
    QString dir;
    QString name;
    std::optional<QString> branch;
    // The plain bool and integer members carry defaults because a default-constructed record would
    // otherwise hold indeterminate values, which tied() would expose.
    bool main = false;
    qint64 changes = 0;
    bool ready = false;
    BaseDiff base;
    std::optional<qint64> commits;
    std::optional<QString> changedAt;
    std::optional<QString> against;
    std::optional<QString> title;
    std::optional<QString> titleFrom;
    // An absent note is the empty optional; a ChangeNote that is present has a title member that
    // may still be empty text.
    std::optional<ChangeNote> note;
    std::optional<QString> noteProblem;

    // Has to be spelled out, since declaring the longer constructor stops the compiler from
    // supplying one.
    FrameFolder() = default;
    // Folder rows made in memory; the note may be left out.
    FrameFolder(QString dir, QString name, std::optional<QString> branch, bool main, qint64 changes, bool ready,
        BaseDiff base, std::optional<qint64> commits, std::optional<QString> changedAt,
        std::optional<QString> against, std::optional<QString> title, std::optional<QString> titleFrom,
        std::optional<ChangeNote> note = std::nullopt, std::optional<QString> noteProblem = std::nullopt);

    static FrameFolder fromJson(const Json::Fields& f);
    auto tied() const
    {
        return std::tie(dir, name, branch, main, changes, ready, base, commits, changedAt, against, title,
            titleFrom, note, noteProblem);
    }
    // Rows with the same dir share an identity even if everything else differs; tied() is what
    // tells whether the content changed.
    const QString& identity() const { return dir; }
};

struct FrameFolders {
    std::vector<FrameFolder> folders;

    static FrameFolders fromJson(const Json::Fields& f);
};

// Close to FrameFolder, but without `against` and with an optional base, so the two cannot stand
// in for each other. With no constructor declared, it can be filled as an aggregate in member
// order.
struct LiveFolder {
    QString dir;
    QString name;
    std::optional<QString> branch;
    bool main = false;
    qint64 changes = 0;
    bool ready = false;
    // An absent diff stays distinct from a diff whose three lists are empty.
    std::optional<BaseDiff> base;
    std::optional<qint64> commits;
    std::optional<QString> changedAt;
    std::optional<QString> title;
    std::optional<QString> titleFrom;
    std::optional<ChangeNote> note;
    std::optional<QString> noteProblem;

    static LiveFolder fromJson(const Json::Fields& f);
    auto tied() const
    {
        return std::tie(dir, name, branch, main, changes, ready, base, commits, changedAt, title, titleFrom, note,
            noteProblem);
    }
};

struct LiveFrame {
    QString company;
    std::optional<QString> room;
    std::optional<QString> version;
    std::optional<QString> commit;
    // Starts false, so a record nobody filled in does not pass for fresh.
    bool fresh = false;
    std::optional<QString> verifiedAt;
    std::optional<QString> reason;

    static LiveFrame fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(company, room, version, commit, fresh, verifiedAt, reason); }
};

// The nested types have tied() of their own because comparing the outer tuple compares the
// optionals, and through them the values inside; two empty optionals are equal.
struct TryRequest {
    struct Answer {
        QString word;
        QString at;

        static Answer fromJson(const Json::Fields& f);
        auto tied() const { return std::tie(word, at); }
    };
    struct Room {
        QString version;
        QString at;

        static Room fromJson(const Json::Fields& f);
        auto tied() const { return std::tie(version, at); }
    };
    struct Ended {
        QString how;
        QString version;
        QString at;

        static Ended fromJson(const Json::Fields& f);
        auto tied() const { return std::tie(how, version, at); }
    };

    QString branch;
    QString commit;
    QString folder;
    QString title;
    std::optional<QString> by;
    QString company;
    QString askedAt;
    // These three are independent of one another in the type, so test each before reading it.
    std::optional<Answer> answer;
    std::optional<Room> testRoom;
    std::optional<Ended> ended;
    // Kept as text, so any word fits; an enumeration read through Json::Reader would throw on a
    // word it does not know.
    QString stage;
    std::optional<QString> head;

    static TryRequest fromJson(const Json::Fields& f);
    auto tied() const
    {
        return std::tie(branch, commit, folder, title, by, company, askedAt, answer, testRoom, ended, stage, head);
    }
};

struct SharedTestRoom {
    QString room;
    std::optional<QString> address;

    static SharedTestRoom fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(room, address); }
};

struct LiveFolders {
    std::vector<LiveFolder> folders;
    std::optional<LiveFrame> live;
    // No list and an empty list are different states here: check the optional before walking the
    // vector.
    std::optional<std::vector<TryRequest>> requests;
    std::optional<SharedTestRoom> testRoom;
    // Three states: absent, false and true. Testing the optional itself is true even when it holds
    // false, so read the value inside as well.
    std::optional<bool> companyTest;

    static LiveFolders fromJson(const Json::Fields& f);
};
