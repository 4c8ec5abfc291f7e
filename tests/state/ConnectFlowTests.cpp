#include "DeviceAccessKit.h"

#include "DeviceCertificates.h"
#include "EnclaveStandIn.h"
#include "FakeOpener.h"
#include "LocalDeviceTarget.h"
#include "MasterKey.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <memory>

using namespace StoreTestKit;
using namespace DeviceAccessKit;

namespace {

// These word lists serve twice: to script the engine's answer to a command and to wait for or
// count its calls. The match is on the whole list, so `local-request acme` does not count a
// request that also names a profile and a key.
const QStringList statusWords{"status"};
const QStringList accessWords{"local-status", "acme"};
const QStringList discoverWords{"local-discover", "acme"};
const QStringList pendingWords{"local-request", "acme"};
const QStringList stopWords{"stop", "acme"};

const QString confirmPage = "https://live.example/confirm/7f3a";

// The tests compare these sentences whole, so a change of wording in the program has to be made
// here too.
const QString notUnderstood = "Quorvane got an answer it does not understand. Try again or get help.";
const QString noReason = "It stopped without a reason. Try again or get help.";
const QString noBrowser = "Quorvane could not open the browser. Try again to open the same request.";
const QString notOffered = "Live does not offer computer access yet. Ask the company administrator to turn it on.";
const QString legacyOnly =
    "Live supports only legacy device access. Ask the company administrator to enable device access profiles.";
const QString couldNotStop = "Quorvane could not stop on this computer. Stop it, then connect again.";
const QString profileGone = "Live no longer offers the selected device access profile. Try again.";
const QString keyRefused = "macOS could not create the company’s device key.";

// Every device key label of this company gets the stand-in key's certificate, since the label
// holds a key UUID the store picks itself.
class AnyLabelCertificates final : public DeviceCertificates {
public:
    explicit AnyLabelCertificates(StandInKey key) : key_(std::move(key)) {}
    std::optional<std::vector<DeviceCertificate>> withLabel(const QString& label) const override
    {
        // The prefix holds the company id, so a label of another company or another form finds
        // nothing.
        if (!label.startsWith("QVLocal2-acme-"))
            return std::nullopt;
        // Point and label both come from the one key that `keysWork` also gives the enclave, so
        // the certificate agrees with the exported key whatever UUID the store picked.
        return std::vector<DeviceCertificate>{{key_.point, key_.appLabel}};
    }

private:
    StandInKey key_;
};

// Takes the 36-character UUID out of the bracketed label in a recorded call. The pattern takes
// lower-case hex alone; a line without such a label gives an empty string, which then fails the
// comparison with the key sent.
QString keyInLabel(const QString& sc_authCall)
{
    static const QRegularExpression label(R"(\[QVLocal2-acme-([0-9a-f-]{36})\])");
    return label.match(sc_authCall).captured(1);
}

} // namespace

// SetUp makes no store, because the engine's first status answer must be scripted before a store
// reads it. Each test therefore calls `start`, `startWith` or `makeStore` itself.
class ConnectFlow : public StoreTest {
protected:
    HandClock clock;
    FakeOpener opener;
    // The opener that was current before the test, held just to be put back; not owned here.
    DesktopOpener* before = nullptr;
    EnclaveStandIn enclave;

    void SetUp() override { before = DesktopOpener::setCurrent(&opener); }

    // The base teardown runs while the fake opener is still current. The earlier opener goes back
    // before the member `opener` is destroyed, so the global pointer does not outlive its target.
    void TearDown() override
    {
        StoreTest::TearDown();
        DesktopOpener::setCurrent(before);
    }

    // Starts a store whose status holds `acme` alone in the given state. The clock comes last
    // because it is set on the store that `start` makes.
    Store& startWith(const QString& state = "stopped")
    {
        engine.on(statusWords, statusReply({deviceCompany("acme", state)}));
        start();
        clock.use(*store);
        return *store;
    }

    // The stand-in enclave makes and exports a key for any key UUID.
    void keysWork()
    {
        // One key feeds the create hash, the resident entry and the certificate lookup; with
        // different keys the three would not describe the same identity.
        const StandInKey made = EnclaveStandIn::newKey("acme device");
        enclave.setCreateHash(made.sha256Hash);
        enclave.addResident(1, made);
        enclave.setExport({"put 1"});
        DeviceCertificates::use(std::make_shared<AnyLabelCertificates>(made));
    }

    // Runs a whole connect and waits for its end. The record is built from `state` and not taken
    // from the store, so a test that starts with a running company must pass "running" here as
    // well.
    void connect(bool fresh = false, const QString& state = "stopped")
    {
        awaitTask(store->connect(record(deviceCompany("acme", state)), fresh), 60000);
    }

    // The device access and stop commands, in order.
    QStringList flowCalls() const
    {
        // Status reads are left out, since the store also makes them outside the flow and their
        // number would blur the expected order.
        QStringList out;
        for (const FakeEngine::Call& call : engine.calls())
            if (call.words.value(0).startsWith("local-") || call.words.value(0) == "stop")
                out << call.words.join(' ');
        return out;
    }

    // The key UUIDs of the new requests sent, in order.
    QStringList requestedKeys() const
    {
        // A new request has four words: command, company, profile and key UUID. Staging a pending
        // request again has two and is passed over. This reads the fixture's own engine, so tests
        // with a local engine count their requests themselves.
        QStringList out;
        for (const FakeEngine::Call& call : engine.calls())
            if (call.words.value(0) == "local-request" && call.words.size() == 4)
                out << call.words.at(3);
        return out;
    }

    // The key UUIDs the enclave was asked to create, in order. They come from the recorded calls,
    // so a create that failed is listed too, which the retry tests rely on.
    QStringList keyLabelsMade() const
    {
        QStringList out;
        for (const QString& line : enclave.calls())
            if (line.startsWith("sc_auth [create-ctk-identity]"))
                out << keyInLabel(line);
        return out;
    }

    // A copy of the company's problem, or none. Being a copy, it stays valid when a later step
    // drops or replaces the store's entry.
    std::optional<ConnectProblem> problem() const
    {
        const ConnectProblem* p = store->connectProblems.entry("acme");
        return p ? std::optional<ConnectProblem>(*p) : std::nullopt;
    }
};

// Both words lead down the same short path: read the access, stage the pending request by company
// id, open its page, read again. The log goes from checking straight to browser, with no key or
// sending phase between.
TEST_F(ConnectFlow, ARequestWaitingForConfirmationIsStagedAgainWithTheIdAloneAndOpened)
{
    for (const QString word : {"awaiting_confirmation", "restage-required"}) {
        SCOPED_TRACE(word.toStdString());
        // A new engine per round starts with no recorded calls, so the exact list below covers
        // this round alone. The store made after it talks to this engine, not to the fixture's.
        FakeEngine scoped;
        scoped.on(statusWords, statusReply({deviceCompany("acme")}));
        scoped.on(accessWords, FakeEngine::Reply::json(reading(word)));
        scoped.on(pendingWords, staged(confirmPage));
        store = makeStore();
        ASSERT_TRUE(scoped.waitForCalls(statusWords));
        // The opener is shared by both rounds, so the page opened in the first must not count in
        // the second.
        opener.opened.clear();
        PhaseLog log(*store, "acme");

        connect();
        QStringList sent;
        for (const FakeEngine::Call& call : scoped.calls())
            if (call.words.value(0).startsWith("local-"))
                sent << call.words.join(' ');
        EXPECT_EQ(sent, (QStringList{"local-status acme", "local-request acme", "local-status acme"}));
        EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(confirmPage)});
        EXPECT_EQ(log.phases(), (std::vector<int>{checking, browser, noPhase}));
        EXPECT_FALSE(problem());
        EXPECT_TRUE(enclave.calls().isEmpty()) << "no key is made for a pending request";
        // The store is a fixture member and would outlive the loop body, while `scoped` ends with
        // it; the store has to go first.
        store.reset();
    }
}

TEST_F(ConnectFlow, ANewRequestMakesTheKeyAndSendsItsProfileAndLowerCaseUuid)
{
    keysWork();
    // The first reading sends the flow towards a new request; the second answers the reading after
    // it and is the word that `localAccess` must hold at the end.
    engine.onCalls(accessWords, {FakeEngine::Reply::json(reading("request-required")),
                                    FakeEngine::Reply::json(reading("awaiting_confirmation"))});
    engine.on(discoverWords, offer(true, {"user-verification", "device-possession"}));
    startWith();
    // The new request names a key UUID the test cannot know beforehand, so the fallback answer
    // serves it.
    engine.otherwise(staged(confirmPage));
    PhaseLog log(*store, "acme");

    connect();
    ASSERT_FALSE(problem()) << problem()->sentence.toStdString();
    const QStringList keys = requestedKeys();
    ASSERT_EQ(keys.size(), 1);
    const QString sentKey = keys.front();
    // With no earlier profile in the reading, the flow picks device-possession although
    // user-verification stands first in the offer.
    EXPECT_EQ(flowCalls(), (QStringList{"local-status acme", "local-discover acme",
                               "local-request acme device-possession " + sentKey, "local-status acme"}));
    EXPECT_EQ(sentKey, sentKey.toLower());
    EXPECT_EQ(keyLabelsMade(), QStringList{sentKey}) << "the request names the key that was made";
    // Builds the folder from the UUID that was sent, so a key stored under another UUID would not
    // be found.
    const QString folder = LocalDeviceTarget::ordinary.keyDirectory(MasterKey::folder(), "acme", QUuid(sentKey));
    EXPECT_TRUE(QFile::exists(folder + "/keychain.hash")) << "the engine finds a complete key folder";
    EXPECT_EQ(log.phases(), (std::vector<int>{checking, key, sending, browser, noPhase}));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(confirmPage)});
    EXPECT_TRUE(store->preparedKeys.empty()) << "a sent key is no longer prepared";
    EXPECT_EQ(store->lastDiscover.at("acme"), clock.now);
    EXPECT_EQ(*store->localAccess.entry("acme"), "awaiting_confirmation");
    EXPECT_FALSE(store->connecting.contains("acme"));
    EXPECT_FALSE(store->message());
}

TEST_F(ConnectFlow, AFreshConnectOnAPendingRequestMakesANewOne)
{
    keysWork();
    // The draft names user-verification, while a request without a draft would take
    // device-possession from this offer. The profile sent therefore shows which rule was applied.
    engine.on(accessWords, FakeEngine::Reply::json(QJsonObject{
        {"state", "request-required"}, {"draftState", "awaiting_confirmation"}, {"draftProfile", "user-verification"}}));
    engine.on(discoverWords, offer(true, {"user-verification", "device-possession"}));
    startWith();
    engine.otherwise(staged(confirmPage));

    connect(true);
    ASSERT_FALSE(problem()) << problem()->sentence.toStdString();
    // The two-word form would stage the old request again, which a fresh connect must not do.
    EXPECT_EQ(calls(pendingWords), 0);
    const QStringList keys = requestedKeys();
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(flowCalls().at(2), "local-request acme user-verification " + keys.front())
        << "the draft's profile is kept while Live offers it";
}

TEST_F(ConnectFlow, ARunningCompanyIsStoppedHereFirstWithoutABusyMark)
{
    keysWork();
    engine.on(statusWords, statusReply({deviceCompany("acme", "running")}));
    engine.on(accessWords, FakeEngine::Reply::json(reading("revoked")));
    engine.on(discoverWords, offer(true, {"device-possession"}));
    // The answer is held until the test releases "stop", which leaves time to look at the store
    // while the stop is under way.
    engine.on(stopWords, FakeEngine::Reply().waitFor("stop").line(deviceCompany("acme", "stopped")));
    start();
    clock.use(*store);
    engine.otherwise(staged(confirmPage));
    PhaseLog log(*store, "acme");

    // `track` hands back a flag instead of waiting for the end; waiting here would hang, since the
    // stop cannot finish before the release below.
    const auto done = track(store->connect(record(deviceCompany("acme", "running")), false));
    ASSERT_TRUE(engine.waitForCalls(stopWords));
    EXPECT_EQ(*store->connecting.entry("acme"), ConnectPhase::stopping);
    EXPECT_FALSE(store->busy.contains("acme"));
    const int readsBefore = calls(statusWords);
    // The new status must be in place before the release: the flow reads the status again after
    // the stop, and the old answer would still say running.
    engine.on(statusWords, statusReply({deviceCompany("acme", "stopped")}));
    engine.release("stop");
    ASSERT_TRUE(waitFor([&] { return *done; }, 60000));

    ASSERT_FALSE(problem()) << problem()->sentence.toStdString();
    const QStringList keys = requestedKeys();
    ASSERT_EQ(keys.size(), 1);
    // The stop comes after the offer and before the key. An offer that cannot be used is thus
    // found while the company still runs, and no key is made until it has stopped.
    EXPECT_EQ(flowCalls(), (QStringList{"local-status acme", "local-discover acme", "stop acme",
                               "local-request acme device-possession " + keys.front(), "local-status acme"}));
    EXPECT_EQ(log.phases(), (std::vector<int>{checking, stopping, key, sending, browser, noPhase}));
    EXPECT_GT(calls(statusWords), readsBefore) << "the status is read again after the stop";
}

TEST_F(ConnectFlow, ACompanyThatStillRunsAfterTheStopIsNotConnected)
{
    keysWork();
    engine.on(accessWords, FakeEngine::Reply::json(reading("request-required")));
    engine.on(discoverWords, offer(true, {"device-possession"}));
    // The stop itself answers without an error, but the company in its answer still runs, and so
    // does the one in the status. The flow has to go by the state and not by the command's
    // success.
    engine.on(stopWords, FakeEngine::Reply::json(deviceCompany("acme", "running")));
    startWith("running");
    engine.otherwise(staged(confirmPage));

    connect(false, "running");
    ASSERT_TRUE(problem());
    EXPECT_EQ(problem()->sentence, couldNotStop);
    // `shown` holds the access word that stood when the problem was noted; the next connect can
    // tell from it whether the situation has changed.
    EXPECT_EQ(problem()->shown, QString("request-required"));
    EXPECT_EQ(calls(stopWords), 1);
    EXPECT_TRUE(requestedKeys().isEmpty());
    EXPECT_TRUE(keyLabelsMade().isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(store->message()) << "a connect keeps its failure to itself";
}

TEST_F(ConnectFlow, ARetryAfterAFailedKeyStepKeepsTheKeyAndASentKeyIsNeverReused)
{
    keysWork();
    // An ended approval always asks for a fresh request.
    engine.on(accessWords, FakeEngine::Reply::json(QJsonObject{{"state", "revoked"}, {"currentProfile", "device-possession"}}));
    engine.on(discoverWords, offer(true, {"user-verification", "device-possession"}));
    startWith();
    engine.otherwise(staged(confirmPage));

    // Creating a key now fails for as long as the file `create-fails` lies in the enclave's
    // folder; removing it below lets the retry succeed.
    enclave.failCreate();
    connect();
    ASSERT_TRUE(problem());
    EXPECT_EQ(problem()->sentence, keyRefused);
    EXPECT_EQ(problem()->shown, QString("revoked"));
    EXPECT_FALSE(problem()->fresh);
    // The failed create still named a UUID, and that is the key the retry is expected to send.
    const QStringList firstTry = keyLabelsMade();
    ASSERT_EQ(firstTry.size(), 1);
    EXPECT_TRUE(requestedKeys().isEmpty());

    ASSERT_TRUE(QFile::remove(enclave.folder() + "/create-fails"));
    // The retry repeats the `fresh` value of the failed connect. It is read before the call,
    // because the flow drops the old problem as it starts.
    connect(problem()->fresh);
    ASSERT_FALSE(problem()) << problem()->sentence.toStdString();
    EXPECT_EQ(requestedKeys(), firstTry) << "the retry sends the key it prepared";

    // The reading still says revoked, so this connect asks for another request. The earlier key
    // was named in a request and is no longer prepared, so a second UUID must be made.
    connect();
    ASSERT_FALSE(problem()) << problem()->sentence.toStdString();
    const QStringList keys = requestedKeys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_NE(keys.at(1), keys.at(0)) << "a key named in a request is not sent again";
}

TEST_F(ConnectFlow, AFreshRequestThatIsNoRetryDropsThePreparedKey)
{
    keysWork();
    engine.on(accessWords, FakeEngine::Reply::json(reading("revoked")));
    engine.on(discoverWords, offer(true, {"device-possession"}));
    startWith();
    engine.otherwise(staged(confirmPage));

    enclave.failCreate();
    connect();
    ASSERT_TRUE(problem());
    const QStringList firstTry = keyLabelsMade();
    ASSERT_EQ(firstTry.size(), 1);
    // A reading with another word ends the problem, so the next connect is no retry.
    store->take(Json::read<LocalAccessReading>(reading("expired")), "acme");
    ASSERT_FALSE(problem());

    ASSERT_TRUE(QFile::remove(enclave.folder() + "/create-fails"));
    // With the problem gone, nothing marks this connect as a retry. The key from the first try was
    // never sent, yet it is dropped and a new one is made.
    connect();
    ASSERT_FALSE(problem()) << problem()->sentence.toStdString();
    const QStringList keys = requestedKeys();
    ASSERT_EQ(keys.size(), 1);
    EXPECT_NE(keys.front(), firstTry.front());
}

TEST_F(ConnectFlow, AnAnswerThatDoesNotDecodeGivesItsOwnSentence)
{
    // `words` names the one command that gets the bad `reply`; the others answer properly. `state`
    // is the first access reading and decides which commands the flow reaches.
    struct Case {
        const char* name;
        QString state;
        QStringList words;
        FakeEngine::Reply reply;
    };
    const std::vector<Case> cases{
        {"null access reading", "request-required", accessWords, FakeEngine::Reply::json(QJsonValue(QJsonValue::Null))},
        {"access reading that is no JSON", "request-required", accessWords, FakeEngine::Reply::bytes("Segmentation fault\n")},
        {"offer without enabled", "request-required", discoverWords,
            FakeEngine::Reply::json(QJsonObject{{"credentialProfiles", QJsonArray{"device-possession"}}})},
        {"staged request without an address", "awaiting_confirmation", pendingWords,
            FakeEngine::Reply::json(QJsonObject{{"authorizeUrl", 5}})},
    };
    for (const Case& c : cases) {
        // Four cases in two modes, less the one skipped below, make seven rounds.
        for (const bool fresh : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fresh ? ", fresh" : ""));
            // A fresh connect on a pending request makes a new one and never stages it again.
            if (fresh && c.words == pendingWords)
                continue;
            FakeEngine scoped;
            scoped.on(statusWords, statusReply({deviceCompany("acme")}));
            // The flow's final reading answers properly.
            const FakeEngine::Reply first = c.words == accessWords ? c.reply : FakeEngine::Reply::json(reading(c.state));
            // The last reading says "failed", a word no case starts with. Finding it in `shown`
            // proves that the flow read the access again after its failure.
            scoped.onCalls(accessWords, {first, FakeEngine::Reply::json(reading("failed"))});
            scoped.on(discoverWords, c.words == discoverWords ? c.reply : offer(true, {"device-possession"}));
            scoped.on(pendingWords, c.words == pendingWords ? c.reply : staged(confirmPage));
            store = makeStore();
            ASSERT_TRUE(scoped.waitForCalls(statusWords));

            connect(fresh);
            ASSERT_TRUE(problem());
            EXPECT_EQ(problem()->sentence, notUnderstood);
            EXPECT_EQ(problem()->shown, QString("failed")) << "the word after the flow's last reading";
            // The problem keeps the mode of the connect that failed, so that a retry can repeat
            // it.
            EXPECT_EQ(problem()->fresh, fresh);
            EXPECT_FALSE(store->connecting.contains("acme"));
            EXPECT_TRUE(opener.opened.isEmpty());
            store.reset();
        }
    }
}

TEST_F(ConnectFlow, FailuresBeforeTheKeyAreWordedForTheUser)
{
    struct Case {
        const char* name;
        FakeEngine::Reply discovery;
        QString sentence;
    };
    // The first case offers a usable profile, so the switched-off access is what decides. A
    // profile named twice counts as not offered, and a missing list gives the same sentence as an
    // unusable one, whereas a missing `enabled` is an answer not understood. Error text from the
    // engine is shown word for word.
    const std::vector<Case> cases{
        {"access is off", offer(false, {"device-possession"}), notOffered},
        {"only unknown profiles", offer(true, {"legacy-password"}), legacyOnly},
        {"user verification twice", offer(true, {"user-verification", "user-verification"}), legacyOnly},
        {"no profiles at all", FakeEngine::Reply::json(QJsonObject{{"enabled", true}}), legacyOnly},
        {"engine error", FakeEngine::Reply::error("Live is updating. Try again in a minute."),
            "Live is updating. Try again in a minute."},
        {"engine error without text", FakeEngine::Reply::error(""), noReason},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine scoped;
        scoped.on(statusWords, statusReply({deviceCompany("acme")}));
        scoped.on(accessWords, FakeEngine::Reply::json(reading("request-required")));
        scoped.on(discoverWords, c.discovery);
        store = makeStore();
        ASSERT_TRUE(scoped.waitForCalls(statusWords));

        connect();
        ASSERT_TRUE(problem());
        EXPECT_EQ(problem()->sentence, c.sentence);
        EXPECT_EQ(problem()->shown, QString("request-required"));
        // These failures come before the key step, so no key may be left behind for a request that
        // was never possible.
        EXPECT_TRUE(keyLabelsMade().isEmpty());
        EXPECT_FALSE(store->message());
        store.reset();
    }
}

TEST_F(ConnectFlow, AnOfferOlderThanAMinuteIsAskedAgainBeforeTheRequest)
{
    keysWork();
    // `keySeconds` is how far the clock jumps after its first reading, and `newerOffer` is what a
    // second discovery would answer. No `sentence` means the connect succeeds.
    struct Case {
        const char* name;
        int keySeconds;
        FakeEngine::Reply newerOffer;
        std::optional<QString> sentence;
        std::vector<int> phases;
    };
    // At 60 seconds the newer offer says access is off, yet the connect succeeds, which shows it
    // was not asked for. At 61 it is, seen as a second checking phase after the key.
    const std::vector<Case> cases{
        {"a minute is still fresh", 60, offer(false, {}), std::nullopt, {checking, key, sending, browser, noPhase}},
        {"still offered", 61, offer(true, {"device-possession"}), std::nullopt,
            {checking, key, checking, sending, browser, noPhase}},
        {"the profile is gone", 61, offer(true, {"user-verification"}), profileGone,
            {checking, key, checking, noPhase}},
        {"access was turned off", 61, offer(false, {"device-possession"}), profileGone,
            {checking, key, checking, noPhase}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine scoped;
        scoped.on(statusWords, statusReply({deviceCompany("acme")}));
        scoped.on(accessWords, FakeEngine::Reply::json(reading("request-required")));
        // Both profiles are offered at first and device-possession is taken. When the newer offer
        // holds user-verification alone, the flow reports the profile as gone and does not switch
        // to the other.
        scoped.onCalls(discoverWords, {offer(true, {"device-possession", "user-verification"}), c.newerOffer});
        store = makeStore();
        ASSERT_TRUE(scoped.waitForCalls(statusWords));
        scoped.otherwise(staged(confirmPage));
        // The clock moves while the key is made: every reading of it after the first is later.
        int reads = 0;
        const QDateTime begin = clock.now;
        store->accessClock = [&reads, begin, seconds = c.keySeconds] {
            // With 61 seconds the readings are begin, begin + 61, begin + 61 and so on: the jump
            // happens once and does not add up.
            return begin.addSecs(reads++ == 0 ? 0 : seconds);
        };
        PhaseLog log(*store, "acme");

        connect();
        EXPECT_EQ(problem() ? std::optional<QString>(problem()->sentence) : std::nullopt, c.sentence);
        EXPECT_EQ(log.phases(), c.phases);
        // A newer offer that fails ends the flow after the key is made but before it is sent, so
        // no request may go out.
        const size_t requests = c.sentence ? 0 : 1;
        size_t sent = 0;
        for (const FakeEngine::Call& call : scoped.calls())
            sent += call.words.value(0) == "local-request" ? 1 : 0;
        EXPECT_EQ(sent, requests);
        // The clock set above refers to `reads`, which ends with this round just as the engine
        // does, so the store must be gone before either.
        store.reset();
    }
}

TEST_F(ConnectFlow, OnlyASecureConfirmationPageIsOpened)
{
    struct Case {
        const char* name;
        QString url;
        bool systemOpens;
        bool opened;
    };
    // The http case differs from the good address in its scheme alone, so nothing but the scheme
    // can be the reason it is turned down.
    const std::vector<Case> cases{
        {"https", confirmPage, true, true},
        {"plain http", "http://live.example/confirm/7f3a", true, false},
        {"a local file", "file:///home/someone/.ssh/id_ed25519", true, false},
        {"another program's scheme", "x-terminal://run?cmd=ls", true, false},
        {"the system refuses", confirmPage, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine scoped;
        scoped.on(statusWords, statusReply({deviceCompany("acme")}));
        scoped.on(accessWords, FakeEngine::Reply::json(reading("awaiting_confirmation")));
        scoped.on(pendingWords, staged(c.url));
        store = makeStore();
        ASSERT_TRUE(scoped.waitForCalls(statusWords));
        opener.opened.clear();
        // Set in each round, since the opener is shared by all of them.
        opener.answer = c.systemOpens;

        connect();
        if (c.opened) {
            EXPECT_FALSE(problem());
        } else {
            ASSERT_TRUE(problem());
            // A scheme that is turned down and a system that refuses give the same sentence; the
            // count of opened pages below tells the two apart.
            EXPECT_EQ(problem()->sentence, noBrowser);
            EXPECT_EQ(problem()->shown, QString("awaiting_confirmation"));
        }
        // The fake records only what passed the scheme gate.
        EXPECT_EQ(opener.opened.size(), c.opened || !c.systemOpens ? 1 : 0);
        store.reset();
    }
}

TEST_F(ConnectFlow, OneConnectAtATimeAndNoBackgroundReadMeanwhile)
{
    engine.on(accessWords, FakeEngine::Reply::json(reading("awaiting_confirmation")));
    // Holding this answer keeps the first flow in its browser phase while the other calls are
    // tried.
    engine.on(pendingWords, FakeEngine::Reply().waitFor("staged").line(QJsonObject{{"authorizeUrl", confirmPage}}));
    startWith();
    const Company acme = record(deviceCompany("acme"));

    const auto first = track(store->connect(acme, false));
    ASSERT_TRUE(engine.waitForCalls(pendingWords));
    EXPECT_EQ(*store->connecting.entry("acme"), ConnectPhase::browser);
    // This returns while the first flow is still held, so a second connect is turned away and not
    // queued, even when it asks for a fresh request.
    awaitTask(store->connect(acme, true));
    awaitTask(store->loadLocalAccess(acme));
    EXPECT_EQ(calls(accessWords), 1) << "neither a second flow nor a background read ran";

    engine.release("staged");
    ASSERT_TRUE(waitFor([&] { return *first; }));
    // The two readings are the first flow's own: one at its start and one after the page was
    // opened.
    EXPECT_EQ(calls(accessWords), 2);
    EXPECT_EQ(opener.opened.size(), 1);
    EXPECT_FALSE(store->connecting.contains("acme"));
}

TEST_F(ConnectFlow, TheNextConnectStartsWithoutTheOldProblem)
{
    engine.on(accessWords, FakeEngine::Reply::json(reading("awaiting_confirmation")));
    engine.on(pendingWords, FakeEngine::Reply().waitFor("staged").line(QJsonObject{{"authorizeUrl", confirmPage}}));
    startWith();
    // Put in by hand, so that there is an old problem to drop without running a failing flow
    // first.
    store->connectProblems.put("acme", ConnectProblem{noBrowser, QString("awaiting_confirmation"), false});

    const auto done = track(store->connect(record(deviceCompany("acme")), false));
    // Nothing is awaited between the connect and these checks, so the drop and the checking phase
    // belong to its very start and not to a later step.
    EXPECT_FALSE(problem()) << "dropped as the flow starts";
    EXPECT_EQ(*store->connecting.entry("acme"), ConnectPhase::checking);
    // The flow is still checking here and has not asked for the staged request, so the test needs
    // a release to count for a wait that begins later.
    engine.release("staged");
    ASSERT_TRUE(waitFor([&] { return *done; }));
    EXPECT_FALSE(problem());
}
