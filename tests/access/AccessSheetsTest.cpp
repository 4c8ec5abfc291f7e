/*
 * Drives the device access sheet and the owner password recovery sheet through their buttons, with
 * a fake engine in place of the real one. A typical case scripts the engine's replies, builds a
 * sheet, waits for it to settle, clicks, and then checks the visible texts, the sheet's state and
 * the calls that went out. Small helper structs swap process-wide hooks for test doubles and put
 * the earlier ones back when they are destroyed. They are declared before the sheet, so the sheet
 * is gone before its doubles are.
 */
#include "LocalDeviceAccessSheet.h"
#include "OwnerPasswordRecoverySheet.h"

#include "Capsule6.h"
#include "FakeOpener.h"
#include "FakeOwnerApproval.h"
#include "MasterKey.h"
#include "NoteBox.h"
#include "QuietLink.h"
#include "SecretLinkOpener.h"
#include "SheetCard.h"
#include "SheetText.h"
#include "ToolPaths.h"
#include "WaitLine.h"

#include "AwaitTask.h"
#include "FakeEngine.h"
#include "LocalHttpsServer.h"

#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// GoogleTest finds PrintTo through the namespace of its argument, so it has to sit in Qt's
// namespace when Qt is built with one. Failed comparisons then print readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using Sheet = LocalDeviceAccessSheet;
using Reply = FakeEngine::Reply;

// The id appears as a word in the scripted engine calls, so a change here has to be made there
// too.
Company acme()
{
    Company c;
    c.id = "acme";
    c.name = "Acme";
    return c;
}

// Keeps the event loop running while it waits, which the sheets' coroutines need to get on. The
// time is an upper limit: it returns as soon as the condition holds, and false when the time runs
// out.
bool waitFor(const std::function<bool()>& condition, int ms = 30000)
{
    return QTest::qWaitFor(condition, ms);
}

// The buttons of a sheet that a user sees, by title, left to right.
QStringList shownButtons(QWidget* sheet)
{
    QStringList titles;
    // isVisibleTo tells whether the button would show if the sheet did, so a sheet can be checked
    // without ever being shown.
    for (auto* b : sheet->findChildren<Capsule6*>())
        if (b->isVisibleTo(sheet))
            titles << b->text();
    return titles;
}

// Looks at every kind of button, not only Capsule6. The result is null when no visible button has
// exactly this title, so a test that clicks needs the sheet to be in the right state first.
QAbstractButton* button(QWidget* sheet, const QString& title)
{
    for (auto* b : sheet->findChildren<QAbstractButton*>())
        if (b->text() == title && b->isVisibleTo(sheet))
            return b;
    return nullptr;
}

QStringList shownProfiles(QWidget* sheet)
{
    QStringList rows;
    // Each row becomes one text with its choice in front, such as "[x] Touch ID for connections",
    // so one comparison covers the rows, their order and the choice.
    for (auto* r : sheet->findChildren<ProfileRow*>())
        if (r->isVisibleTo(sheet))
            rows << (r->chosen() ? "[x] " : "[ ] ") + r->text();
    return rows;
}

// The smallest status reply the tests use: the state word alone, with the other fields absent.
QJsonObject state(const QString& word)
{
    return QJsonObject{{"state", word}};
}

// Counts the device keys made and what they were made with; can fail the next ones.
struct KeyMakerSpy {
    struct Made {
        QString company;
        LocalDeviceProfile profile;
        QUuid key;
        bool preview;
    };
    std::vector<Made> made;
    std::optional<QString> failWith;
    Sheet::KeyMaker before;

    // The hook holds `this`, so the spy must stay alive and in place for as long as a sheet may
    // make a key.
    KeyMakerSpy()
    {
        before = Sheet::setKeyMaker([this](QString company, LocalDeviceProfile profile, QUuid key,
                                           LocalDeviceTarget target) { return make(company, profile, key, target); });
    }
    ~KeyMakerSpy() { Sheet::setKeyMaker(before); }

    QCoro::Task<void> make(QString company, LocalDeviceProfile profile, QUuid key, LocalDeviceTarget target)
    {
        // Recorded before the possible failure, so refused attempts are counted too.
        made.push_back({company, profile, key, target.isPreview()});
        if (failWith)
            throw MasterKey::Failure(*failWith);
        // Makes this function a coroutine even though it awaits nothing; the failure above then
        // reaches the caller when it awaits the task.
        co_return;
    }
};

struct OpenerSwap {
    FakeOpener opener;
    // Members are initialised in order of declaration, so the fake exists before it is made
    // current.
    DesktopOpener* before = DesktopOpener::setCurrent(&opener);
    ~OpenerSwap() { DesktopOpener::setCurrent(before); }
};

struct ClockSwap {
    // The time stands still unless a test moves it, so an age computed from it is exact to the
    // second, however slowly the test runs.
    QDateTime now = QDateTime::currentDateTimeUtc();
    Sheet::Clock before = Sheet::setClock([this] { return now; });
    ~ClockSwap() { Sheet::setClock(before); }
};

// An offer with one profile the sheet supports, the one it lists as Touch ID.
const QJsonObject offersTouchID{{"enabled", true}, {"credentialProfiles", QJsonArray{"user-verification"}}};

} // namespace

TEST(LocalDeviceAccessSheet, SentenceByDisplayedState)
{
    // The words must match to the letter: "awaiting_confirmation" with an underscore asks the user
    // to sign in, while "awaiting-confirmation" with a hyphen gets the general request to check.
    // The empty first entry is the sheet without a state.
    const std::pair<std::optional<QString>, QString> table[] = {
        {std::nullopt, "Use the Test copy’s company sign-in and a separate device approval."},
        {"setup-required", "Ask your company administrator to enable Local access for this Test copy."},
        {"requested", "An owner of the Test copy needs to approve this device."},
        {"approved", "The Test copy is preparing this device’s access."},
        {"provisioning", "The Test copy is preparing this device’s access."},
        {"ready", "The device is approved. Open Local and choose Test copy in Versions."},
        {"release-required", "The Test copy is changing versions. Check again when its setup is ready."},
        {"release-pending", "The Test copy is changing versions. Check again when its setup is ready."},
        {"failed", "The Test copy could not finish device setup. Ask your company administrator to check the request."},
        {"discover-required", "Check the company’s server to find out whether Local access is available."},
        {"request-required", "Request access from this Mac, then sign in and confirm in your browser."},
        {"awaiting_confirmation", "Sign in and select Request access in your browser. Return here to check the request."},
        {"restage-required", "The confirmation expired. Continue in your browser to reopen the same request."},
        {"revoked", "This device approval ended. Ask the company administrator about renewing access."},
        {"expired", "This device approval ended. Ask the company administrator about renewing access."},
        {"local-ready", "Check the Test copy’s device request."},
        {"awaiting-confirmation", "Check the Test copy’s device request."},
    };
    for (const auto& [word, expected] : table)
        EXPECT_EQ(Sheet::sentence(word), expected) << word.value_or("none").toStdString();
}

TEST(LocalDeviceAccessSheet, RequestRequiredChecksTheServerAndOffersTouchID)
{
    FakeEngine engine;
    // This state makes the sheet check the server by itself; no button is clicked before the wait.
    engine.on({"local-preview-status", "acme"}, Reply::json(state("request-required")));
    engine.on({"local-preview-discover", "acme"}, Reply::json(offersTouchID));
    Sheet sheet(acme(), {});
    // Both conditions are needed: the sheet may be idle before the check has begun, and a result
    // may be there while work is still going on.
    ASSERT_TRUE(waitFor([&] { return sheet.serverCheck() && !sheet.busy(); }));
    EXPECT_EQ(sheet.card()->text(), "Request access from this Mac, then sign in and confirm in your browser.");
    // The only profile on offer is already chosen, which is why the request button is enabled
    // without a further click.
    EXPECT_EQ(shownProfiles(&sheet), QStringList{"[x] Touch ID for connections"});
    EXPECT_EQ(shownButtons(&sheet), (QStringList{"Close", "Request Access"}));
    EXPECT_TRUE(button(&sheet, "Request Access")->isEnabled());
    // Only the Test copy's commands.
    for (const FakeEngine::Call& call : engine.calls())
        EXPECT_TRUE(call.words.first().startsWith("local-preview-")) << call.words.join(' ').toStdString();
}

TEST(LocalDeviceAccessSheet, OnlyDevicePossessionOffersNothingToRequest)
{
    FakeEngine engine;
    engine.on({"local-preview-status", "acme"}, Reply::json(state("request-required")));
    // A valid profile word, but one for which the sheet lists no row.
    engine.on({"local-preview-discover", "acme"},
              Reply::json(QJsonObject{{"enabled", true}, {"credentialProfiles", QJsonArray{"device-possession"}}}));
    Sheet sheet(acme(), {});
    ASSERT_TRUE(waitFor([&] { return sheet.serverCheck() && !sheet.busy(); }));
    EXPECT_TRUE(shownProfiles(&sheet).isEmpty());
    // With nothing to choose, the request button gives way to another server check.
    EXPECT_EQ(shownButtons(&sheet), (QStringList{"Close", "Check Server Setup"}));
    // The note about missing profiles belongs to an answer without any profile, so it must stay
    // hidden here.
    for (auto* note : sheet.findChildren<NoteBox*>())
        EXPECT_FALSE(note->isVisibleTo(&sheet));
}

TEST(LocalDeviceAccessSheet, AnUnknownProfileWordFailsTheCheck)
{
    FakeEngine engine;
    engine.on({"local-preview-status", "acme"}, Reply::json(state("discover-required")));
    // The first word is known and the second is not. One unknown word rejects the whole answer, so
    // the known profile is not offered either.
    engine.on({"local-preview-discover", "acme"},
              Reply::json(QJsonObject{{"enabled", true}, {"credentialProfiles", QJsonArray{"user-verification", "retina"}}}));
    Sheet sheet(acme(), {});
    ASSERT_TRUE(waitFor([&] { return sheet.serverCheck() && !sheet.busy(); }));
    // A failed check is stored as well, so having a check is not enough: `checked` tells whether
    // it succeeded.
    EXPECT_FALSE(sheet.serverCheck()->checked);
    EXPECT_EQ(sheet.error(), DecodeError::sentence);
    bool failedShown = false;
    for (auto* text : sheet.findChildren<SheetText*>())
        failedShown = failedShown || (text->isVisibleTo(&sheet) && text->text() == "Server setup check failed");
    EXPECT_TRUE(failedShown);
}

TEST(LocalDeviceAccessSheet, EnabledWithoutProfilesShowsTheNote)
{
    FakeEngine engine;
    engine.on({"local-preview-status", "acme"}, Reply::json(state("request-required")));
    // The profile list is absent here, not empty.
    engine.on({"local-preview-discover", "acme"}, Reply::json(QJsonObject{{"enabled", true}}));
    Sheet sheet(acme(), {});
    ASSERT_TRUE(waitFor([&] { return sheet.serverCheck() && !sheet.busy(); }));
    bool noted = false;
    for (auto* note : sheet.findChildren<NoteBox*>())
        noted = noted || (note->isVisibleTo(&sheet) && note->text() == "The Test copy has no supported device access profile.");
    EXPECT_TRUE(noted);
}

TEST(LocalDeviceAccessSheet, RequestRechecksAfterSixtySecondsOnly)
{
    // The two sides of the limit: a check made 60 seconds ago is still used, one made 61 seconds
    // ago is repeated.
    for (int age : {60, 61}) {
        FakeEngine engine;
        engine.on({"local-preview-status", "acme"}, Reply::json(state("awaiting_confirmation")));
        engine.on({"local-preview-discover", "acme"}, Reply::json(offersTouchID));
        engine.on({"local-preview-request", "acme", "user-verification"}, Reply::json(QJsonObject{}));
        // A request carries a key id that is not known in advance, so the catch-all reply supplies
        // its address.
        engine.otherwise(Reply::json(QJsonObject{{"authorizeUrl", "https://test.acme.example/approve"}}));
        KeyMakerSpy keys;
        OpenerSwap opener;
        ClockSwap clock;
        Sheet::Discovery offer;
        offer.enabled = true;
        offer.credentialProfiles = std::vector{LocalDeviceProfile::userVerification};
        // A sheet built with a status, a server check and a chosen profile is ready for a request
        // at once, so the test can set the age of the check itself.
        Sheet sheet(acme(), Sheet::Status{"request-required", {}, {}, {}, {}, {}, {}},
                    Sheet::ServerCheck::made(offer, clock.now.addSecs(-age)), LocalDeviceProfile::userVerification, {});
        button(&sheet, "Request Access")->click();
        ASSERT_TRUE(waitFor([&] { return !sheet.busy(); }));
        // The sheet loaded nothing when it was built, so a discover call here can only come from
        // the request: none at 60, one at 61.
        EXPECT_EQ(engine.callsOf({"local-preview-discover", "acme"}).size(), age == 61 ? 1u : 0u) << age;
        ASSERT_EQ(keys.made.size(), 1u);
        // The key is made for the Test copy, not for Live.
        EXPECT_TRUE(keys.made[0].preview);
        EXPECT_EQ(opener.opener.opened, QList<QUrl>{QUrl("https://test.acme.example/approve")});
        EXPECT_FALSE(sheet.error()) << sheet.error()->toStdString();
    }
}

TEST(LocalDeviceAccessSheet, ARecheckThatDropsTheProfileMakesNoKey)
{
    FakeEngine engine;
    engine.on({"local-preview-status", "acme"}, Reply::json(state("request-required")));
    // Still enabled, but the chosen profile is gone. The old offer below has it, and its age of 61
    // seconds forces the new check that finds this out.
    engine.on({"local-preview-discover", "acme"}, Reply::json(QJsonObject{{"enabled", true}, {"credentialProfiles", QJsonArray{}}}));
    KeyMakerSpy keys;
    ClockSwap clock;
    Sheet::Discovery offer{true, std::vector{LocalDeviceProfile::userVerification}};
    Sheet sheet(acme(), Sheet::Status{"request-required", {}, {}, {}, {}, {}, {}},
                Sheet::ServerCheck::made(offer, clock.now.addSecs(-61)), LocalDeviceProfile::userVerification, {});
    button(&sheet, "Request Access")->click();
    ASSERT_TRUE(waitFor([&] { return !sheet.busy(); }));
    EXPECT_EQ(sheet.error(), "Test copy no longer offers the selected device access profile. Check server setup and try again.");
    // The check comes before the key, so a withdrawn offer leaves no unused key behind.
    EXPECT_TRUE(keys.made.empty());
}

TEST(LocalDeviceAccessSheet, ARetryReusesTheKeyIDAndSuccessForgetsIt)
{
    FakeEngine engine;
    engine.on({"local-preview-status", "acme"}, Reply::json(state("request-required")));
    engine.on({"local-preview-discover", "acme"}, Reply::json(offersTouchID));
    // The first request fails, the second is staged.
    engine.otherwise(Reply::error("Live is busy."));
    KeyMakerSpy keys;
    OpenerSwap opener;
    Sheet sheet(acme(), {});
    ASSERT_TRUE(waitFor([&] { return sheet.serverCheck() && !sheet.busy(); }));

    button(&sheet, "Request Access")->click();
    ASSERT_TRUE(waitFor([&] { return !sheet.busy(); }));
    EXPECT_EQ(sheet.error(), "Live is busy.");
    // After the failure the sheet keeps the prepared key, a pair whose second part is the id.
    ASSERT_TRUE(sheet.preparedKey());
    const QUuid first = sheet.preparedKey()->second;

    // Replaces the catch-all reply, so the same button now succeeds.
    engine.otherwise(Reply::json(QJsonObject{{"authorizeUrl", "https://test.acme.example/approve"}}));
    button(&sheet, "Request Access")->click();
    ASSERT_TRUE(waitFor([&] { return !sheet.busy(); }));
    EXPECT_FALSE(sheet.error());
    // The key maker runs on both attempts; what stays the same is the id it is given.
    ASSERT_EQ(keys.made.size(), 2u);
    EXPECT_EQ(keys.made[0].key, first);
    EXPECT_EQ(keys.made[1].key, first);
    const auto requests = engine.calls();
    QStringList sent;
    // Only a request has four words: the command, the company, the profile and the key id.
    for (const auto& call : requests)
        if (call.words.size() == 4)
            sent << call.words.join(' ');
    EXPECT_EQ(sent, (QStringList{"local-preview-request acme user-verification " + keyText(first),
                                 "local-preview-request acme user-verification " + keyText(first)}));
    // Once the request has gone through, the id is dropped, so a later request starts with a new
    // one.
    EXPECT_FALSE(sheet.preparedKey());
}

TEST(LocalDeviceAccessSheet, TwoClicksMakeOneKey)
{
    FakeEngine engine;
    engine.on({"local-preview-status", "acme"}, Reply::json(state("request-required")));
    engine.on({"local-preview-discover", "acme"}, Reply::json(offersTouchID));
    // The reply is held back until the test releases it, so the first request is still under way
    // during the later clicks.
    engine.otherwise(Reply().waitFor("staged").line(QJsonObject{{"authorizeUrl", "https://test.acme.example/a"}}));
    KeyMakerSpy keys;
    OpenerSwap opener;
    Sheet sheet(acme(), {});
    ASSERT_TRUE(waitFor([&] { return sheet.serverCheck() && !sheet.busy(); }));
    QAbstractButton* request = button(&sheet, "Request Access");
    request->click();
    request->click();
    // A real mouse event takes another path than click(), and both must be ignored while the sheet
    // is busy.
    QTest::mouseClick(request, Qt::LeftButton);
    engine.release("staged");
    ASSERT_TRUE(waitFor([&] { return !sheet.busy(); }));
    // Three clicks lead to one key, and below to one request.
    EXPECT_EQ(keys.made.size(), 1u);
    int requests = 0;
    for (const auto& call : engine.calls())
        requests += call.words.size() == 4 ? 1 : 0;
    EXPECT_EQ(requests, 1);
}

TEST(LocalDeviceAccessSheet, ABrowserRefusalReadsTheStatusFirst)
{
    FakeEngine engine;
    // The replies are used in order: the first opens the sheet, the second answers the read after
    // the browser has refused.
    engine.onCalls({"local-preview-status", "acme"},
                   {Reply::json(state("awaiting_confirmation")), Reply::json(state("restage-required"))});
    // Continuing a request sends only the company, since profile and key belong to the request
    // already made.
    engine.on({"local-preview-request", "acme"}, Reply::json(QJsonObject{{"authorizeUrl", "https://test.acme.example/again"}}));
    OpenerSwap opener;
    // The opener still records the address but reports that no browser took it.
    opener.opener.answer = false;
    Sheet sheet(acme(), {});
    ASSERT_TRUE(waitFor([&] { return sheet.status() && !sheet.busy(); }));
    EXPECT_EQ(shownButtons(&sheet), (QStringList{"Close", "Continue in Browser"}));
    button(&sheet, "Continue in Browser")->click();
    ASSERT_TRUE(waitFor([&] { return !sheet.busy(); }));
    EXPECT_EQ(opener.opener.opened.size(), 1);
    EXPECT_EQ(sheet.displayedState(), "restage-required") << "read again before the sentence";
    EXPECT_EQ(sheet.error(), "Quorvane could not open the browser. Use Continue in Browser to try the same request again.");
}

TEST(LocalDeviceAccessSheet, OnlyASecureAddressGoesToTheBrowser)
{
    FakeEngine engine;
    engine.on({"local-preview-status", "acme"}, Reply::json(state("awaiting_confirmation")));
    // The same kind of answer as in the cases that succeed, but with plain http in the address.
    engine.on({"local-preview-request", "acme"}, Reply::json(QJsonObject{{"authorizeUrl", "http://test.acme.example/plain"}}));
    OpenerSwap opener;
    Sheet sheet(acme(), {});
    ASSERT_TRUE(waitFor([&] { return sheet.status() && !sheet.busy(); }));
    button(&sheet, "Continue in Browser")->click();
    ASSERT_TRUE(waitFor([&] { return !sheet.busy(); }));
    // The address must be turned down before the opener sees it, and the user is told with an
    // error.
    EXPECT_TRUE(opener.opener.opened.isEmpty());
    EXPECT_TRUE(sheet.error());
}

TEST(LocalDeviceAccessSheet, ActivationReadsAgainOnlyWhileSomethingMovesOutside)
{
    // Only "requested" waits for somebody else to act, so only there can coming back to the app
    // bring news. The other two words must cause no further read.
    for (const char* word : {"requested", "restage-required", "ready"}) {
        FakeEngine engine;
        engine.on({"local-preview-status", "acme"}, Reply::json(state(word)));
        Sheet sheet(acme(), {});
        ASSERT_TRUE(waitFor([&] { return sheet.status() && !sheet.busy(); }));
        ASSERT_EQ(engine.callsOf({"local-preview-status", "acme"}).size(), 1u);
        // Sent by hand, because the test cannot count on the desktop to activate the application.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        const bool reads = QString(word) == "requested";
        if (reads) {
            // The second read may not have begun when the signal returns, so the test waits for
            // the call itself before it waits for the sheet to be idle.
            EXPECT_TRUE(engine.waitForCalls({"local-preview-status", "acme"}, 2));
        }
        ASSERT_TRUE(waitFor([&] { return !sheet.busy(); }));
        EXPECT_EQ(engine.callsOf({"local-preview-status", "acme"}).size(), reads ? 2u : 1u) << word;
    }
}

TEST(LocalDeviceAccessSheet, ReadyShowsDoneAndADraftStateWins)
{
    // The status is given, so no engine is needed for these three sheets.
    Sheet ready(acme(), Sheet::Status{"ready", {}, {}, {}, {}, {}, {}}, std::nullopt, std::nullopt, {});
    EXPECT_EQ(shownButtons(&ready), QStringList{"Done"});
    // Escape has to do what the only visible button does.
    EXPECT_EQ(ready.card()->escapeButton()->text(), "Done");
    Sheet localReady(acme(), Sheet::Status{"local-ready", {}, {}, {}, {}, {}, {}}, std::nullopt, std::nullopt, {});
    EXPECT_EQ(shownButtons(&localReady), QStringList{"Done"});
    EXPECT_EQ(localReady.card()->text(), "Check the Test copy’s device request.");
    // The fifth field is the state of a draft. Here "ready" with a draft that is "requested" is
    // displayed as "requested", so the buttons are those of a request still waiting.
    Sheet drafted(acme(), Sheet::Status{"ready", {}, {}, {}, "requested", {}, {}}, std::nullopt, std::nullopt, {});
    EXPECT_EQ(drafted.displayedState(), "requested");
    EXPECT_EQ(shownButtons(&drafted), (QStringList{"Close", "Check Approval"}));
}

TEST(LocalDeviceAccessSheet, NewRequestForgetsTheKeyOnlyAfterAnEndedApproval)
{
    // The two ways to a new request: after an ended approval the old key is of no use, while an
    // open request may still need it.
    for (const char* word : {"revoked", "awaiting_confirmation"}) {
        FakeEngine engine;
        engine.on({"local-preview-status", "acme"}, Reply::json(state(word)));
        engine.on({"local-preview-discover", "acme"}, Reply::json(offersTouchID));
        // The request has to fail, since a successful one would forget the key by itself and leave
        // nothing to compare.
        engine.otherwise(Reply::error("No."));
        KeyMakerSpy keys;
        Sheet sheet(acme(), {});
        ASSERT_TRUE(waitFor([&] { return sheet.status() && !sheet.busy(); }));
        button(&sheet, "Request New Device Access…")->click();
        ASSERT_TRUE(waitFor([&] { return sheet.serverCheck() && !sheet.busy(); }));
        EXPECT_EQ(shownButtons(&sheet), (QStringList{"Close", "Back", "Request Access"})) << word;
        button(&sheet, "Request Access")->click();
        ASSERT_TRUE(waitFor([&] { return !sheet.busy(); }));
        ASSERT_TRUE(sheet.preparedKey()) << word;
        // Going back and asking again is the step under test: the second click on the new request
        // decides whether the prepared key stays.
        button(&sheet, "Back")->click();
        button(&sheet, "Request New Device Access…")->click();
        // Checked straight after the click, without a wait: the key is dropped at once and not
        // when the server check ends.
        EXPECT_EQ(sheet.preparedKey().has_value(), QString(word) != "revoked") << word;
        ASSERT_TRUE(waitFor([&] { return !sheet.busy(); }));
    }
}

namespace {

using RecoverySheet = OwnerPasswordRecoverySheet;
using Phase = OwnerPasswordRecoverySheet::Phase;

// The engine's answer with the Live address and the ssh details. `key` is the path of a key file,
// and `host` can be changed to play a server that has moved.
QJsonObject recoveryTarget(const QString& key, const QString& host = "live.acme.example")
{
    return {{"company", "acme"}, {"room", "qv-acme-live"}, {"origin", "https://live.acme.example"},
            {"host", host}, {"user", "deploy"}, {"key", key}};
}

const QString resetToken = QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz012_-9");

// The Live page that passes the check, and an ssh stand-in that answers with a good link.
struct LiveStandIn {
    // Declared first, because the two paths below are made from it; the directory and its files go
    // when the struct does.
    QTemporaryDir dir;
    LocalHttpsServer page{{"live.acme.example"}};
    QString key = dir.filePath("admin");
    QString sshLog = dir.filePath("ssh-runs");

    LiveStandIn()
    {
        page.answer(200, {{"x-quorvane-password-recovery", "fragment-v1"}});
        page.routeProbe("live.acme.example");
        // The key file must exist, but its content is only a placeholder, as the script below does
        // not read it.
        QFile k(key);
        k.open(QIODevice::WriteOnly);
        k.write("key\n");
        const QString script = dir.filePath("ssh");
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        // Each run adds a line to the log and prints a marker word followed by JSON on one line.
        // The two values go in with a single arg call, so a percent sign in the path cannot be
        // taken for the second placeholder.
        f.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\nprintf '%s\\n' 'QV_OWNER_PASSWORD_LINK_V1 "
                               "{\"protocol\":1,\"room\":\"qv-acme-live\",\"origin\":\"https://live.acme.example\","
                               "\"link\":\"https://live.acme.example/?recovery=1&add-account=1#reset=%2\"}'\n")
                    .arg(sshLog, resetToken)
                    .toUtf8());
        // Closed before use, so that the text is on disk and the system does not refuse to run a
        // file still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Points the ssh tool at the script for every sheet made while this struct lives.
        QSettings().setValue(ToolPaths::sshKey, script);
    }
    // Settings outlast the object, so without this later tests would look for a script that has
    // been deleted.
    ~LiveStandIn() { QSettings().remove(ToolPaths::sshKey); }

    int sshRuns() const
    {
        QFile f(sshLog);
        // No log file means the script has not run, which counts as zero.
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
    // Built from the same token as the script's answer, so the two can be compared in full.
    QUrl link() const { return QUrl("https://live.acme.example/?recovery=1&add-account=1#reset=" + resetToken); }
};

struct RecoverySwaps {
    // Each fake stands before the line that makes it current, since members are initialised in
    // this order.
    FakeOwnerApproval approval;
    OwnerApproval* approvalBefore = OwnerApproval::setCurrent(&approval);
    FakeSecretLinkOpener opener;
    SecretLinkOpener* openerBefore = SecretLinkOpener::setCurrent(&opener);
    ~RecoverySwaps()
    {
        OwnerApproval::setCurrent(approvalBefore);
        SecretLinkOpener::setCurrent(openerBefore);
    }
};

// A sentence may sit in a note, a waiting line or a plain label depending on the phase, so all
// three are searched. The text must match exactly and be visible in the sheet.
bool shows(QWidget* sheet, const QString& text)
{
    for (auto* note : sheet->findChildren<NoteBox*>())
        if (note->isVisibleTo(sheet) && note->text() == text)
            return true;
    for (auto* line : sheet->findChildren<WaitLine*>())
        if (line->isVisibleTo(sheet) && line->text() == text)
            return true;
    for (auto* label : sheet->findChildren<SheetText*>())
        if (label->isVisibleTo(sheet) && label->text() == text)
            return true;
    return false;
}

} // namespace

TEST(OwnerPasswordRecoverySheet, LoadsTheTargetAndOpensTheLink)
{
    FakeEngine engine;
    LiveStandIn live;
    RecoverySwaps swaps;
    // The delay leaves time to see the loading phase, which the checks before the first wait rely
    // on.
    engine.on({"owner-recovery-target", "acme"}, Reply().sleep(200).line(recoveryTarget(live.key)));
    int closed = 0;
    RecoverySheet sheet(acme(), std::nullopt, [&] { ++closed; });
    EXPECT_EQ(sheet.card()->title(), "Reset Owner Password?");
    EXPECT_EQ(sheet.card()->text(), "Open a one-time password link for Acme Live. You’ll choose the new password in your browser.");
    EXPECT_TRUE(shows(&sheet, "Checking the Live address…"));
    EXPECT_EQ(shownButtons(&sheet), QStringList{"Cancel"});
    ASSERT_TRUE(waitFor([&] { return sheet.phase().which == Phase::Case::ready; }));
    EXPECT_TRUE(shows(&sheet, "https://live.acme.example"));
    EXPECT_EQ(shownButtons(&sheet), (QStringList{"Cancel", "Open Reset Page"}));

    button(&sheet, "Open Reset Page")->click();
    // The phase changes within the click itself, so no wait is needed here.
    EXPECT_EQ(sheet.phase().which, Phase::Case::opening);
    // While the link is being prepared the sheet cannot be left, neither by closing it nor by
    // Cancel.
    EXPECT_FALSE(sheet.dismissible());
    EXPECT_FALSE(button(&sheet, "Cancel")->isEnabled());
    // The sheet reports success by calling its close callback, and it must do so once.
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
    EXPECT_EQ(swaps.opener.opened, QList<QUrl>{live.link()});
    EXPECT_EQ(swaps.approval.reasons, QStringList{"Prepare an owner password link for Acme Live."});
    EXPECT_EQ(engine.callsOf({"owner-recovery-target", "acme"}).size(), 2u) << "read again before use";
    // One approval leads to one ssh run, hence one link.
    EXPECT_EQ(live.sshRuns(), 1);
}

TEST(OwnerPasswordRecoverySheet, AnotherCompanysTargetIsRefusedWithoutAPrompt)
{
    FakeEngine engine;
    LiveStandIn live;
    RecoverySwaps swaps;
    QJsonObject other = recoveryTarget(live.key);
    // The rest of the target is valid, so only the wrong company can be the cause of the refusal.
    other["company"] = "globex";
    engine.on({"owner-recovery-target", "acme"}, Reply::json(other));
    RecoverySheet sheet(acme(), std::nullopt, {});
    ASSERT_TRUE(waitFor([&] { return sheet.phase().which == Phase::Case::failed; }));
    EXPECT_TRUE(shows(&sheet, "Couldn’t verify this company’s Live recovery settings."));
    EXPECT_EQ(shownButtons(&sheet), (QStringList{"Cancel", "Try Again"}));
    // The refusal comes from the engine's answer alone: nobody is asked for approval and the Live
    // page is not contacted.
    EXPECT_TRUE(swaps.approval.reasons.isEmpty());
    EXPECT_TRUE(live.page.requests().isEmpty());
}

TEST(OwnerPasswordRecoverySheet, AChangedTargetIsRefusedAndTryAgainShowsTheNewOne)
{
    FakeEngine engine;
    LiveStandIn live;
    RecoverySwaps swaps;
    // The first reply fills the sheet; the second, read after the click, names another host.
    engine.onCalls({"owner-recovery-target", "acme"},
                   {Reply::json(recoveryTarget(live.key)), Reply::json(recoveryTarget(live.key, "live2.acme.example"))});
    RecoverySheet sheet(acme(), std::nullopt, {});
    ASSERT_TRUE(waitFor([&] { return sheet.phase().which == Phase::Case::ready; }));
    button(&sheet, "Open Reset Page")->click();
    ASSERT_TRUE(waitFor([&] { return sheet.phase().which == Phase::Case::failed; }));
    EXPECT_EQ(sheet.phase().sentence, "The Live server address changed. Check the address and try again.");
    // The user approved nothing, as the address is compared before the prompt.
    EXPECT_TRUE(swaps.approval.reasons.isEmpty());
    // The new host was refused only because it differed from the one on show; after trying again
    // it is the one on show.
    button(&sheet, "Try Again")->click();
    ASSERT_TRUE(waitFor([&] { return sheet.phase().which == Phase::Case::ready; }));
    EXPECT_EQ(sheet.phase().target->host, "live2.acme.example");
}

TEST(OwnerPasswordRecoverySheet, CancellingTheApprovalReturnsToReadyAndChecksAgainNextTime)
{
    FakeEngine engine;
    LiveStandIn live;
    RecoverySwaps swaps;
    swaps.approval.outcome = OwnerApproval::Outcome::cancelled;
    engine.on({"owner-recovery-target", "acme"}, Reply::json(recoveryTarget(live.key)));
    RecoverySheet sheet(acme(), std::nullopt, {});
    ASSERT_TRUE(waitFor([&] { return sheet.phase().which == Phase::Case::ready; }));
    button(&sheet, "Open Reset Page")->click();
    // The click has already moved the phase to opening, so this waits for the return to ready and
    // does not pass on the old value.
    ASSERT_TRUE(waitFor([&] { return sheet.phase().which == Phase::Case::ready; }));
    EXPECT_TRUE(shows(&sheet, "https://live.acme.example"));
    EXPECT_EQ(live.page.requests().size(), 1);
    button(&sheet, "Open Reset Page")->click();
    // The number of prompts is part of the condition, so the second attempt must have reached its
    // approval.
    ASSERT_TRUE(waitFor([&] { return sheet.phase().which == Phase::Case::ready && swaps.approval.reasons.size() == 2; }));
    EXPECT_EQ(live.page.requests().size(), 2) << "the page is checked again before the prompt";
    // Without an approval no link is prepared, even after two attempts.
    EXPECT_EQ(live.sshRuns(), 0);
}

TEST(OwnerPasswordRecoverySheet, ABrowserThatRefusesOffersTheSameLinkAgain)
{
    FakeEngine engine;
    LiveStandIn live;
    RecoverySwaps swaps;
    swaps.opener.answer = false;
    engine.on({"owner-recovery-target", "acme"}, Reply::json(recoveryTarget(live.key)));
    int closed = 0;
    RecoverySheet sheet(acme(), std::nullopt, [&] { ++closed; });
    ASSERT_TRUE(waitFor([&] { return sheet.phase().which == Phase::Case::ready; }));
    button(&sheet, "Open Reset Page")->click();
    // The link exists but no browser took it, so the sheet offers to open it again instead of
    // failing.
    ASSERT_TRUE(waitFor([&] { return sheet.phase().which == Phase::Case::reopen; }));
    EXPECT_TRUE(shows(&sheet, "The link is ready. Open it again in your default browser."));
    EXPECT_EQ(shownButtons(&sheet), (QStringList{"Cancel", "Open in Browser"}));
    swaps.opener.answer = true;
    // Shown and made active, so that the Return key reaches the sheet as it would from a user;
    // Return then stands for its main button.
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    QTest::keyClick(&sheet, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
    // The same link twice: the refused attempt is recorded as well, and the second one reuses it.
    EXPECT_EQ(swaps.opener.opened, (QList<QUrl>{live.link(), live.link()}));
    EXPECT_EQ(live.sshRuns(), 1) << "no second ssh call";
}

TEST(OwnerPasswordRecoverySheet, RefusalsShowTheirSentence)
{
    FakeEngine engine;
    LiveStandIn live;
    RecoverySwaps swaps;
    // A failed approval ends in the failed phase with a sentence, unlike a cancelled one, which
    // goes back to ready.
    swaps.approval.outcome = OwnerApproval::Outcome::failed;
    // Starts in the ready phase with a target of its own, so the reply scripted next serves only
    // the read that follows the click.
    RecoverySheet sheet(acme(), Phase::ready(Json::read<OwnerPasswordRecoveryTarget>(recoveryTarget(live.key))), {});
    engine.on({"owner-recovery-target", "acme"}, Reply::json(recoveryTarget(live.key)));
    EXPECT_EQ(engine.callsOf({"owner-recovery-target", "acme"}).size(), 0u) << "a given phase loads nothing";
    button(&sheet, "Open Reset Page")->click();
    ASSERT_TRUE(waitFor([&] { return sheet.phase().which == Phase::Case::failed; }));
    EXPECT_TRUE(shows(&sheet, "This Mac couldn’t verify your approval."));
}

TEST(OwnerPasswordRecoverySheet, EscapeDoesNothingWhileOpeningAndClosesAfterAFailure)
{
    int closed = 0;
    RecoverySheet opening(acme(), Phase::opening(), [&] { ++closed; });
    opening.show();
    QApplication::setActiveWindow(&opening);
    QTest::keyClick(&opening, Qt::Key_Escape);
    // Escape must not abandon a link that is being prepared.
    EXPECT_EQ(closed, 0);
    RecoverySheet failed(acme(), Phase::failed("Live couldn’t prepare a password link."), [&] { ++closed; });
    failed.show();
    QApplication::setActiveWindow(&failed);
    QTest::keyClick(&failed, Qt::Key_Escape);
    // Both sheets share the counter, so this single close comes from the failed one.
    EXPECT_EQ(closed, 1);
}
