/*
 * Holds the engine's status data as plain value records, from a whole company down to a single
 * news item. A record is filled by its fromJson; tied() then presents its fields as one tuple of
 * references, so records can be compared field by field, and identity(), where there is one, gives
 * the key that says which row a record is. Two records can therefore share an identity and still
 * differ in tied(). A new field has to be added in three places: the struct, fromJson and tied().
 */
#pragma once

#include "Json.h"
#include "RecordCompare.h"

#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// One company as the engine's "status" reports it (also the answer of "start", "stop", "mode"
// and "dismiss"), with every record under it. Decoding is strict: see Json.h.

enum class CompanyState { stopped, starting, running, problem, external };
std::optional<CompanyState> enumFromWord(CompanyState, const QString& word);
// Gives the spelling enumFromWord accepts, so a state survives the trip to text and back.
QString word(CompanyState state);

// fromJson fills this by position, so moving a field here means moving it there too; the same
// holds for the other small records.
struct StartProgress {
    qint64 step = 0;
    qint64 of = 0;
    QString line;
    std::optional<qint64> live;
    std::optional<qint64> floor;

    static StartProgress fromJson(const Json::Fields& f);
    // std::tie keeps references, not copies: use the tuple only while the record is alive.
    auto tied() const { return std::tie(step, of, line, live, floor); }
};

struct TunnelInfo {
    std::optional<QString> reason;
    std::optional<QString> since;
    std::optional<QString> retryAt;

    static TunnelInfo fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(reason, since, retryAt); }
};

struct Ports {
    qint64 app = 0;
    qint64 studio = 0;

    static Ports fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(app, studio); }
};

struct ReleaseInfo {
    QString version;
    QString dir;
    std::optional<QString> createdAt;

    static ReleaseInfo fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(version, dir, createdAt); }
    // A reference into the record, so copy it if it must outlive the record.
    const QString& identity() const { return version; }
};

struct Versions {
    std::vector<ReleaseInfo> newer;
    std::vector<ReleaseInfo> earlier;

    static Versions fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(newer, earlier); }
};

struct TestData {
    bool here = false;
    qint64 kept = 0;

    static TestData fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(here, kept); }
};

struct GitFacts {
    std::optional<QString> branch;
    qint64 changed = 0;
    std::optional<qint64> ahead;
    std::optional<qint64> behind;
    std::optional<QString> remote;

    static GitFacts fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(branch, changed, ahead, behind, remote); }
};

struct NewsItem {
    QString kind;
    QString app;
    QString name;
    QString change;
    QString who;
    QString state;

    static NewsItem fromJson(const Json::Fields& f);
    // Holds all six fields while identity() joins three: an item whose state changes keeps its row
    // but no longer compares equal.
    auto tied() const { return std::tie(kind, app, name, change, who, state); }
    // app/kind/name: two items about the same thing are one row, whatever else differs.
    QString identity() const { return app + "/" + kind + "/" + name; }
};

struct NewsDay {
    QString day;
    std::vector<NewsItem> items;

    static NewsDay fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(day, items); }
    const QString& identity() const { return day; }
};

struct KeptCopy {
    QString at;
    std::vector<QString> base;

    static KeptCopy fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(at, base); }
};

struct WorkshopFolder {
    QString dir;
    QString name;
    std::optional<QString> branch;
    bool main = false;
    std::optional<KeptCopy> kept;

    static WorkshopFolder fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(dir, name, branch, main, kept); }
};

struct Company {
    QString id;
    QString name;
    QString dir;
    QString kind;
    std::vector<QString> apps;
    QString installed;
    QString mode;
    bool canWorkshop = false;
    CompanyState state = CompanyState::stopped;
    std::optional<QString> since;
    std::optional<QString> problem;
    std::optional<QString> startedBy;
    Ports ports;
    Versions versions;
    TestData testData;
    GitFacts git;
    std::vector<NewsDay> news;
    std::optional<QString> waiting;
    std::optional<WorkshopFolder> folder;
    // Three cases: true, false and not reported. The methods below read companyDataOnly,
    // localReleaseTest and local as false when not reported.
    std::optional<bool> companyDataOnly;
    std::optional<bool> localReleaseTest;
    std::optional<bool> localPreview;
    std::optional<QString> previewData;
    std::optional<QString> webOrigin;
    std::optional<TunnelInfo> tunnel;
    std::optional<StartProgress> start;
    std::optional<bool> local;

    static Company fromJson(const Json::Fields& f);
    // Must list every field: one left out could change without a comparison through this tuple
    // noticing.
    auto tied() const
    {
        return std::tie(id, name, dir, kind, apps, installed, mode, canWorkshop, state, since, problem,
            startedBy, ports, versions, testData, git, news, waiting, folder, companyDataOnly,
            localReleaseTest, localPreview, previewData, webOrigin, tunnel, start, local);
    }
    // The id, not the name, so a renamed company stays the same row.
    const QString& identity() const { return id; }

    // The colour of a company's dot; views map it to their palette (tertiaryLabel follows the
    // appearance like the platform's tertiary label colour).
    enum class Dot { tertiaryLabel, orange, red, green };

    bool isLive() const;
    bool inWorkshop() const;
    bool usesLocalDevice() const;
    bool waitsForCompanyData() const;
    bool isTestbed() const;
    QString initial() const;
    Dot dot() const;
};

struct OldCopy {
    QString company;
    QString dir;
    std::optional<qint64> running;
    std::vector<QString> differs;
    std::vector<QString> data;

    static OldCopy fromJson(const Json::Fields& f);
    auto tied() const { return std::tie(company, dir, running, differs, data); }
    // The folder is the key, so two old copies of one company in different folders stay two rows.
    const QString& identity() const { return dir; }
};

// A start through this Mac's device access, shown before the engine reports it as starting.
namespace LocalStart {
// inline gives every source file that includes this header the same one object; the type matches
// StartProgress::of, so the two can be used alike.
inline constexpr qint64 steps = 6;
inline const QString first = QStringLiteral("Checking this computer");
}
