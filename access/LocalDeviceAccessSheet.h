#pragma once

#include "CompanyRecords.h"
#include "Json.h"
#include "LocalAccessRecords.h"
#include "LocalDeviceProfile.h"
#include "LocalDeviceTarget.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class ButtonRow;
class Capsule6;
class NoteBox;
class ProgressSpinner;
class QuietLink;
class QVBoxLayout;
class SheetCard;
class SheetText;

// One profile to choose for a new device request: a row with a circle, ticked when chosen.
class ProfileRow : public QAbstractButton {
    Q_OBJECT
public:
    ProfileRow(const QString& label, bool chosen, std::function<void()> choose, QWidget* parent = nullptr);

    bool chosen() const { return chosen_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool chosen_;
};

// Connects this computer to a company's Test copy: reads its device access state, checks which
// profiles the Test copy offers, makes the device key, sends the request and opens it in the
// browser, and follows the request until an owner approved it. Talks to the engine directly.
class LocalDeviceAccessSheet : public QWidget {
    Q_OBJECT
public:
    // The Test copy's "local-preview-status" answer; an unknown profile word fails it.
    struct Status {
        QString state;
        std::optional<QString> liveBase;
        std::optional<LocalDeviceProfile> currentProfile;
        std::optional<LocalDeviceProfile> draftProfile;
        std::optional<QString> draftState;
        std::optional<QString> draftLiveBase;
        std::optional<bool> canDiscover;
        static Status fromJson(const Json::Fields& f);
    };
    // The "local-preview-discover" answer.
    struct Discovery {
        bool enabled = false;
        std::optional<std::vector<LocalDeviceProfile>> credentialProfiles;
        static Discovery fromJson(const Json::Fields& f);
    };
    using Staged = LocalStaged;
    // The last server setup check: checked (with its answer and time) or failed.
    struct ServerCheck {
        bool checked = false;
        Discovery discovery;
        QDateTime at;
        static ServerCheck made(Discovery discovery, QDateTime at) { return {true, std::move(discovery), std::move(at)}; }
        static ServerCheck failed() { return {}; }
    };

    static inline const QString about =
        QStringLiteral("Use the Test copy’s company sign-in and a separate device approval.");

    // As the main window opens it: nothing known yet, and the sheet reads the status itself.
    LocalDeviceAccessSheet(const Company& company, std::function<void()> close, QWidget* parent = nullptr);
    // With starting values. A starting status fixes the sheet: it then reads nothing by itself.
    LocalDeviceAccessSheet(const Company& company, std::optional<Status> status, std::optional<ServerCheck> serverCheck,
                           std::optional<LocalDeviceProfile> profile, std::function<void()> close,
                           QWidget* parent = nullptr);
    ~LocalDeviceAccessSheet() override;

    // How the device key is made; the default is LocalDeviceKey on a tool thread. Tests swap it.
    using KeyMaker = std::function<QCoro::Task<void>(QString company, LocalDeviceProfile profile, QUuid key,
                                                      LocalDeviceTarget target)>;
    static KeyMaker setKeyMaker(KeyMaker maker);
    // The clock the server check's age is read from. Tests swap it.
    using Clock = std::function<QDateTime()>;
    static Clock setClock(Clock clock);

    // What the sheet shows and holds, for the router and tests.
    std::optional<QString> displayedState() const;
    bool requesting() const;
    std::vector<LocalDeviceProfile> profiles() const;
    const std::optional<Status>& status() const { return status_; }
    const std::optional<ServerCheck>& serverCheck() const { return serverCheck_; }
    const std::optional<QString>& error() const { return error_; }
    bool busy() const { return busy_; }
    std::optional<LocalDeviceProfile> profile() const { return profile_; }
    std::optional<std::pair<LocalDeviceProfile, QUuid>> preparedKey() const { return preparedKey_; }
    SheetCard* card() const { return card_; }

    // The sentence for a displayed state.
    static QString sentence(const std::optional<QString>& state);

signals:
    // A guarded run ended (tests wait on it).
    void settled();

private:
    using Action = std::function<QCoro::Task<void>()>;
    void guarded(Action action);
    static QCoro::Task<void> runGuarded(QPointer<LocalDeviceAccessSheet> self, Action action);

    QCoro::Task<void> refresh();
    QCoro::Task<void> checkServerSetup();
    QCoro::Task<void> requestAccess();
    QCoro::Task<void> continueInBrowser();
    QCoro::Task<void> openConfirmation(Staged staged);
    void load();
    QCoro::Task<void> loadSteps();
    void becameActive();
    void chooseProfile(LocalDeviceProfile chosen);
    void requestNew();

    void build();
    void update();

    Company company_;
    LocalDeviceTarget target_ = LocalDeviceTarget::preview;
    bool fixed_ = false;
    std::function<void()> close_;

    std::optional<Status> status_;
    std::optional<ServerCheck> serverCheck_;
    std::optional<QString> error_;
    bool busy_ = false;
    bool choosingProfile_ = false;
    std::optional<LocalDeviceProfile> profile_;
    std::optional<LocalDeviceProfile> explicitProfile_;
    std::optional<std::pair<LocalDeviceProfile, QUuid>> preparedKey_;

    SheetCard* card_ = nullptr;
    SheetText* checkFailed_ = nullptr;
    NoteBox* noProfile_ = nullptr;
    QWidget* profileBox_ = nullptr;
    QVBoxLayout* profileRows_ = nullptr;
    SheetText* possessionNote_ = nullptr;
    QWidget* linkRow_ = nullptr;
    QuietLink* checkLink_ = nullptr;
    QuietLink* newRequestLink_ = nullptr;
    SheetText* problem_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    Capsule6* closeButton_ = nullptr;
    Capsule6* backButton_ = nullptr;
    Capsule6* requestButton_ = nullptr;
    Capsule6* checkSetupButton_ = nullptr;
    Capsule6* continueButton_ = nullptr;
    Capsule6* doneButton_ = nullptr;
    Capsule6* checkApprovalButton_ = nullptr;
};
