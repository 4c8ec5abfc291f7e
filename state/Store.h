#pragma once

#include "CancelToken.h"
#include "ChangesRecords.h"
#include "CompanyFacts.h"
#include "ControlStatus.h"
#include "FolderRecords.h"
#include "GateRecords.h"
#include "LocalAccessRecords.h"
#include "LocalConnect.h"
#include "LocalDeviceProfile.h"
#include "PlaceRecords.h"
#include "Presence.h"
#include "Published.h"
#include "ServerRecords.h"
#include "StatusRefresh.h"
#include "StreamRun.h"
#include "TrialStatus.h"
#include "TryActivity.h"
#include "VersionChoices.h"
#include "WayBackState.h"
#include "WorkbenchPage.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <optional>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QTimer;

// The kind of a stop in progress: the user held a running company (stop) or a starting one
// (cancel).
enum class StopRequest { stop, cancel };

// The one application state: the engine's last status of all companies, the company the main
// window shows, the marks of operations in flight, each company's page data, the server pages'
// data and the switches several windows share. Made once and kept for the life of the program;
// every window observes the same one. Main thread only.
//
// Every published field tells the store of each assignment, and the store emits one changed()
// per turn of the event loop; views re-read what they show. Unpublished fields are bookkeeping
// no view shows. Operations are coroutines on the main thread: they read fields again after each
// await, and reads that may race keep a token of the newest read.
class Store : public QObject, private ChangeNotifier {
    Q_OBJECT

public:
    // Prepares the point's body shader and calls `done` once on the main thread when it is
    // ready, also when there is no graphics device or the shader does not build.
    using PointWarmer = std::function<void(std::function<void()> done)>;

    // Warms the point (none given: nothing to prepare), starts the command probe followed by a
    // status read, and schedules the 2-second poll, which is never stopped.
    explicit Store(PointWarmer warmPoint = {}, QObject* parent = nullptr);
    ~Store() override;

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Fields, keyed by company id where per company (a missing entry: not read yet, or nothing
    // running); by server id where per server.
    Published<std::optional<ControlStatus>> status{*this};
    Published<std::optional<QString>> selected{*this};
    // Company ids while a company command runs; serverTag(id) while a survey runs; "apps:" and
    // the server id while a server's apps are read.
    Published<std::set<QString>> busy{*this};
    // The main window's one alert text.
    Published<std::optional<QString>> message{*this};
    Published<std::map<QString, std::vector<QString>>> logs{*this};
    Published<std::map<QString, ServerDetailData>> serverDetails{*this};
    Published<std::map<QString, ServerNowData>> serverNow{*this};
    Published<std::map<QString, std::vector<PlaceView>>> places{*this};
    Published<std::set<QString>> placesProblems{*this};
    std::set<QString> loadingPlaces;
    Published<std::map<QString, VersionChoices>> choices{*this};
    Published<std::map<QString, AppsView>> serverApps{*this};
    Published<std::map<QString, QString>> appsProblem{*this};
    Published<std::vector<FrameFolder>> frameFolders{*this};
    Published<std::map<QString, LiveFolders>> liveFolders{*this};
    Published<std::map<QString, QString>> liveFoldersProblem{*this};
    std::map<QString, QUuid> liveFolderReads;
    // The shared test room's requests; none until first read.
    Published<std::optional<std::vector<TryRequest>>> tryRequests{*this};
    // Renewed at each local change of tryRequests; a folder read takes the answer's requests
    // only while it still holds the value the read set.
    QUuid tryRequestRevision = QUuid::createUuid();
    Published<std::map<QString, TryActivity>> tryActivities{*this};
    Published<std::map<QString, TryProblem>> tryProblems{*this};
    // A missing entry reads as loading.
    Published<std::map<QString, ChangesState>> changes{*this};
    Published<std::map<QString, QString>> localAccess{*this};
    Published<std::map<QString, LocalAccessReading>> localReadings{*this};
    Published<std::map<QString, ConnectPhase>> connecting{*this};
    Published<std::map<QString, ConnectProblem>> connectProblems{*this};
    std::map<QString, std::pair<LocalDeviceProfile, QUuid>> preparedKeys;
    std::map<QString, QDateTime> lastDiscover;
    Published<std::set<QString>> startRequests{*this};
    std::set<QString> startCalls;
    std::map<QString, QDateTime> startAskedAt;
    Published<std::map<QString, StopRequest>> stopRequests{*this};
    Published<std::set<QString>> restartRequests{*this};
    Published<std::map<QString, TrialStatus>> trials{*this};
    Published<std::map<QString, QString>> trialProblems{*this};
    std::map<QString, QUuid> trialReads;
    // The developer's Quick look setting as the engine reports it; none until known.
    Published<std::optional<bool>> quickLookAllowed{*this};
    Published<bool> quickLookSettingPending{*this, false};
    Published<std::optional<QString>> quickLookSettingProblem{*this};
    // The token of the status read that may still overwrite quickLookAllowed.
    std::optional<QUuid> quickLookSettingRead;
    Published<std::map<QString, WayBackState>> wayBack{*this};
    // Engine command words the installed engine does not know; it only grows.
    Published<std::set<QString>> missing{*this};
    // One streamed run per company for the try page, made on first use and kept.
    std::map<QString, std::unique_ptr<StreamRun>> tryRuns;
    // Every status read goes through it.
    StatusRefresh statusRefresh;
    // Companies chosen to start at login, waiting for the next successful status read.
    std::optional<std::set<QString>> pendingLoginStarts;
    Published<bool> showingAll{*this, false};
    Published<bool> pointWarm{*this, false};
    Published<std::optional<WorkbenchPage>> workbench{*this};
    // The sentence of the last failed status read, shown once until a read succeeds or the failure
    // changes; none after a successful read.
    std::optional<QString> statusFailure;
    // When each company's address was last opened, by company id and target: repeated clicks
    // within the double-click interval open it once.
    std::map<std::pair<QString, QString>, QDateTime> lastOpened;
    // When the last status read began; null (the distant past) before the first.
    QDateTime lastAsked;
    // The time the status poll goes by (lastAsked and the tick's rule); tests hold it still.
    std::function<QDateTime()> pollClock = [] { return QDateTime::currentDateTimeUtc(); };

    // The companies of the last status; empty without one.
    const std::vector<Company>& companies() const;
    // The company the last status lists under `id`; null when it does not list it.
    const Company* listedCompany(const QString& id) const;
    // The selected company, else the first one of the status; null without any.
    const Company* current() const;
    // The servers of the last status; empty without one.
    const std::vector<ServerLine>& servers() const;
    // The key of a running survey of a server in `busy`.
    static QString serverTag(const QString& serverId);

    // Status reading (StoreStatus.cpp). An explicit refresh returns after a read that began
    // after it was asked for.
    QCoro::Task<> refresh(bool poll = false);
    // Asks the engine which commands it knows and adds those it lacks to `missing`.
    QCoro::Task<> probeCommands();
    // The poll timer's tick: a read when the application is active, or when 10 seconds have
    // passed since the last one began.
    void pollTick();
    static bool pollDue(bool applicationActive, const QDateTime& now, const QDateTime& lastAsked);

    // The Quick look setting as developer mode (StoreQuickLook.cpp).
    bool developerMode() const;
    bool canChangeDeveloperMode() const;
    std::optional<QString> developerModeProblem() const;
    // The switch's setter: starts the change and returns at once.
    void writeDeveloperMode(bool on);
    QCoro::Task<> setDeveloperMode(bool on);

    // Page loading (StorePageLoading.cpp). None of them sets `message`; failures stay in the
    // company's own problem fields.
    QCoro::Task<> loadPage(Company company, CancelToken cancel = {});
    QCoro::Task<> loadTrial(QString companyId);
    QCoro::Task<> loadPlaces(QString companyId);
    QCoro::Task<> loadChanges(QString companyId);
    QCoro::Task<> loadFolders();
    QCoro::Task<> loadLiveFolders(QString companyId);
    QCoro::Task<> loadWayBack(QString companyId);
    // Version choices (StoreChoices.cpp): no failure is reported; a cancelled load stores nothing.
    QCoro::Task<> loadChoices(Company company, CancelToken cancel = {});

    // Try a change (StoreTry.cpp).
    bool canOpenTry(const QString& companyId) const;
    StreamRun& tryRun(const QString& companyId);
    void recordTryRequest(const QString& branch, std::optional<TryRequest> request);

    // Server pages (StoreServers.cpp).
    QCoro::Task<> loadServer(QString serverId);
    QCoro::Task<> loadNow(QString serverId);
    QCoro::Task<> surveyServer(QString serverId);
    QCoro::Task<> loadApps(QString serverId);

    // This computer's device access to a company's Live (StoreLocalAccess.cpp, StoreConnect.cpp).
    // Reads the access of a device-access company, and asks a Live that is not set up yet what
    // it offers, at most once in 180 seconds.
    QCoro::Task<> loadLocalAccess(Company company);
    // loadLocalAccess for every device-access company of the status, one after another.
    QCoro::Task<> loadAllLocalAccess();
    // Stores a reading and its shown word, and drops a connect problem that no longer fits.
    void take(const LocalAccessReading& reading, const QString& companyId);
    // Runs the connect flow: check Live's offer, stop here first, make the key, send the request
    // and open the confirmation page. A failure stays in connectProblems, never in `message`.
    using QObject::connect;
    QCoro::Task<> connect(Company company, bool fresh = false);
    // The time device access goes by (discovery ages); tests set their own.
    std::function<QDateTime()> accessClock = [] { return QDateTime::currentDateTimeUtc(); };
    // Login start (StoreLoginStart.cpp). Keeps the companies chosen for login for the next
    // successful status read, which starts them; returns at once.
    void scheduleLoginStart();
    // Starts the companies chosen for login (login start).
    QCoro::Task<> startLoginCompanies(std::set<QString> companyIds);

    // Company control (StoreControl.cpp). Each command marks the company busy and ends with a
    // status read it awaits before the mark goes; a failure's text becomes `message`.
    QCoro::Task<> act(QString companyId, QStringList words);
    QCoro::Task<> start(Company company, bool fresh = false);
    QCoro::Task<> stopNow(Company company);
    // Also reloads the company's device access afterwards, not awaited.
    QCoro::Task<> stop(Company company);
    QCoro::Task<> dismiss(Company company);
    QCoro::Task<> restart(Company company, std::optional<QString> mode = std::nullopt, bool fresh = false);
    // The sources page's load switch.
    QCoro::Task<> load(Company company, bool on);
    // The start proper: "local-start" for a company with this computer's device access, else a
    // dismiss of a failed start and then "start".
    QCoro::Task<> startHere(Company company);
    // Presses: a click, and a completed hold on a starting or a running company.
    QCoro::Task<> startPressed(Company company);
    QCoro::Task<> cancelStart(Company company);
    QCoro::Task<> stopPressed(Company company);
    // A click or hold on a company ends its engine command that has run too long (a "start" or
    // "stop" that never ends); the company then shows what the engine reports. Gives whether one
    // was ended.
    bool endStuckCommands(const QString& companyId);
    // The desktop's double-click interval in milliseconds.
    static int doubleClickInterval();
    // Whether the last start press lies less than the double-click interval back.
    bool startJustAsked(const QString& companyId, const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // Ends a running try of a change.
    QCoro::Task<> backToReleased(Company company);

    // Opening, help, log and the coding agent (StoreOpening.cpp). open and openFrame return at
    // once and run their command in a task of their own.
    void open(const Company& company, const QString& target);
    // A click on a company's point that opens it: clicks within the double-click interval of the
    // last open act once.
    void openByClick(const Company& company, const QString& target);
    void openFrame(const QString& word);
    QCoro::Task<> loadLog(Company company);
    // True when the brief went through the agent's own link.
    QCoro::Task<bool> getHelp(Company company, QString version);
    QCoro::Task<bool> handToAgent(Company company);
    QCoro::Task<> showSupportFile(Company company);
    void openAgent(const Company& company);
    static void openCodex(const QString& folder);
    // The "codingAgent" setting: "claude" when absent; anything but "codex" acts as "claude".
    QString codingAgent() const;
    void setCodingAgent(const QString& agent);

    // What is known of a company and what its point shows (StoreFacts.cpp, StorePresence.cpp):
    // built from the fields without side effects. The presence of a listed company (a reference
    // into companies()) is worked out once per change of the store and kept until the next one,
    // as the tray, the lists and the grid each ask for every company after each status.
    CompanyFacts facts(const Company& company) const;
    Presence presence(const Company& company) const;
    // Puts a version off for a company, so it is no longer offered as its update.
    void later(const Company& company, const QString& version);
    // The raw state of the company's last access reading, else its shown access word.
    std::optional<QString> currentAccess(const QString& companyId) const;

signals:
    // Once per turn of the event loop in which a published field was assigned.
    void changed();

private:
    void fieldChanged() override;
    QCoro::Task<> startUp();
    // One status read; only statusRefresh runs it, so reads never overlap.
    QCoro::Task<> readStatus();
    // The work every status request hands to statusRefresh.
    StatusRefresh::Work statusRead();
    QCoro::Task<> loadIdleTrial(QString companyId);
    // The one stop of a company at a time.
    QCoro::Task<> stopForRequest(Company company, StopRequest kind);
    // Device access: the engine's reading of a company, failures dropped; the connect flow
    // proper; Live's offer with the time it was asked; the browser step.
    QCoro::Task<> readLocalAccess(Company company);
    QCoro::Task<> runConnect(Company company, bool fresh, bool retry);
    QCoro::Task<std::pair<LocalOffer, QDateTime>> discover(Company company);
    void openConfirmation(const LocalStaged& staged, const QString& companyId);
    // A login start through this computer's device access, reported in one sentence.
    QCoro::Task<> startLocalAtLogin(Company company);

    QTimer* timer_ = nullptr;
    bool changePending_ = false;
    // The versions each company's update offer was put off for, read from the settings at the
    // first facts and kept in step by later(): facts for many companies then open no settings.
    const std::map<QString, QStringList>& putOff() const;
    mutable std::optional<std::map<QString, QStringList>> putOff_;
    // Counts the assignments of published fields; the kept presences are those of one count.
    quint64 changeCount_ = 0;
    Presence workedPresence(const Company& company) const;
    mutable std::vector<std::optional<Presence>> keptPresence_;
    mutable quint64 keptPresenceCount_ = 0;
};
