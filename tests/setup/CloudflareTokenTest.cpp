#include "SettingsTestKit.h"

#include "EngineError.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

CloudflareCheck decoded(const QJsonObject& object)
{
    return Json::read<CloudflareCheck>(QJsonValue(object));
}

} // namespace

TEST(CloudflareCheckRecord, NeedsItsListsAndLeavesOutWhatIsAbsent)
{
    // The zones list is empty on purpose: a required list has to be present but may hold nothing.
    const QJsonObject full{{"ok", true}, {"status", "active"}, {"expires", "2027-01-02T03:04:05Z"},
        {"accounts", QJsonArray{QJsonObject{{"id", "a"}, {"name", "A"}}}}, {"zones", QJsonArray{}},
        {"problem", "p"}, {"checkedAt", "2026-12-19T10:00:00Z"}};
    const CloudflareCheck check = decoded(full);
    EXPECT_EQ(check.toJson(), full);
    EXPECT_EQ(check.accounts.size(), 1u);

    for (const char* required : {"ok", "status", "accounts", "zones"}) {
        // A fresh copy of the full record for each round, so exactly one key is missing when the
        // decoder throws.
        QJsonObject lacking = full;
        lacking.remove(required);
        EXPECT_THROW(decoded(lacking), DecodeError) << required;
    }
    // Here the three optional keys go together. Comparing toJson with this object also shows that
    // absent values are left out, since a key holding null would make the two objects differ.
    QJsonObject bare = full;
    for (const char* optional : {"expires", "problem", "checkedAt"})
        bare.remove(optional);
    const CloudflareCheck plain = decoded(bare);
    EXPECT_FALSE(plain.expires || plain.problem || plain.checkedAt);
    EXPECT_EQ(plain.toJson(), bare);

    QJsonObject badNamed = full;
    // One incomplete entry, a zone with an id but no name, makes the whole record fail rather than
    // being dropped from the list.
    badNamed["zones"] = QJsonArray{QJsonObject{{"id", "z"}}};
    EXPECT_THROW(decoded(badNamed), DecodeError);
}

TEST_F(CloudflareTest, AccountIdAndLastCheckLiveInTheSettingsAndNothingRemovesThem)
{
    EXPECT_EQ(CloudflareToken::accountID(), std::nullopt);
    CloudflareToken::setAccountID(QStringLiteral("abc"));
    EXPECT_EQ(CloudflareToken::accountID(), QStringLiteral("abc"));
    CloudflareToken::setAccountID(std::nullopt);
    // Setting nothing has to delete the key, not store an empty value under it.
    EXPECT_FALSE(QSettings().contains(CloudflareToken::accountIDKey));
    EXPECT_EQ(CloudflareToken::accountID(), std::nullopt);

    const CloudflareCheck check = decoded(works("2027-01-02T03:04:05Z"));
    CloudflareToken::setLastCheck(check);
    EXPECT_EQ(CloudflareToken::lastCheck(), check);
    CloudflareToken::setLastCheck(std::nullopt);
    EXPECT_FALSE(QSettings().contains(CloudflareToken::lastCheckKey));

    // Data that does not decode reads as none and stays where it is.
    QSettings().setValue(CloudflareToken::lastCheckKey, QByteArray("{\"ok\": true}"));
    EXPECT_EQ(CloudflareToken::lastCheck(), std::nullopt);
    EXPECT_TRUE(QSettings().contains(CloudflareToken::lastCheckKey));
}

TEST_F(CloudflareTest, CheckSendsTheTokenOnStandardInputOnlyAndStampsItsOwnTime)
{
    QJsonObject answer = works();
    // The engine's answer carries an old time, so a stamp inside the window measured below can
    // only come from check itself.
    answer["checkedAt"] = "1999-01-01T00:00:00Z";
    engine.on({"cloudflare-verify"}, FakeEngine::Reply::json(answer));

    // The window is a second wider at each end because the stamp may be written in whole seconds:
    // a check at 10:00:00.900 stamped 10:00:00 would otherwise seem to precede its own start.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const CloudflareCheck withoutId = awaitTask(CloudflareToken::check("secret-token-1", std::nullopt), 30000);
    const CloudflareCheck withId = awaitTask(CloudflareToken::check("secret-token-2", QStringLiteral("acct")), 30000);
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    // The comparison is exact, so without an account id the key must be missing from the input,
    // not sent as null.
    EXPECT_EQ(sentInput(0), (QJsonObject{{"token", "secret-token-1"}}));
    EXPECT_EQ(sentInput(1), (QJsonObject{{"token", "secret-token-2"}, {"accountId", "acct"}}));
    for (const CloudflareCheck& check : {withoutId, withId}) {
        // Fatal, because the lines below dereference the stamp.
        ASSERT_TRUE(check.checkedAt);
        const QDateTime stamp = QDateTime::fromString(*check.checkedAt, Qt::ISODate);
        EXPECT_TRUE(check.checkedAt->endsWith('Z')) << check.checkedAt->toStdString();
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
    }
    for (const FakeEngine::Call& call : engine.calls()) {
        // The words must be the command alone, which rules out the token as an argument; the loop
        // below rules out the environment.
        EXPECT_EQ(call.words, QStringList{"cloudflare-verify"});
        for (const QString& value : call.env)
            EXPECT_FALSE(value.contains("secret-token")) << value.toStdString();
    }
    // check itself keeps nothing.
    EXPECT_EQ(CloudflareToken::lastCheck(), std::nullopt);
    EXPECT_TRUE(keyring.items.empty());
}

TEST_F(CloudflareTest, CheckFailsWithTheEnginesSentenceOrTheDecodersOwn)
{
    // The replies are used in order: the first call gets the engine's error, the second an answer
    // without "zones", which the decoder refuses.
    engine.onCalls({"cloudflare-verify"},
        {FakeEngine::Reply::error("Cloudflare could not be reached."),
            FakeEngine::Reply::json(QJsonObject{{"ok", true}, {"status", "active"}, {"accounts", QJsonArray{}}})});
    try {
        awaitTask(CloudflareToken::check("t", std::nullopt), 30000);
        ADD_FAILURE() << "no error";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.userText(), "Cloudflare could not be reached.");
    }
    EXPECT_THROW(awaitTask(CloudflareToken::check("t", std::nullopt), 30000), DecodeError);
}

TEST_F(CloudflareTest, ReadingAsksTheOwnerFirstAndGivesNothingWithoutApproval)
{
    keyring.items[{CloudflareToken::service, CloudflareToken::account}] = "kept";
    EXPECT_TRUE(awaitTask(CloudflareToken::isSet(), 30000));
    EXPECT_TRUE(approval.reasons.isEmpty()) << "isSet asks no one";

    // The three ways of not approving look the same to the caller: no value and no exception.
    for (const auto outcome : {OwnerApproval::Outcome::cancelled, OwnerApproval::Outcome::failed,
             OwnerApproval::Outcome::unavailable}) {
        approval.outcome = outcome;
        EXPECT_EQ(awaitTask(CloudflareToken::read(PersonConfirm::checkReason), 30000), std::nullopt);
    }
    approval.outcome = OwnerApproval::Outcome::approved;
    EXPECT_EQ(awaitTask(CloudflareToken::read(PersonConfirm::checkReason), 30000), QStringLiteral("kept"));
    EXPECT_EQ(approval.reasons.last(), "check the Cloudflare token");

    // With approval still granted, an empty keyring also reads as nothing, so a caller can't tell
    // from the result whether the owner refused or no token is kept.
    keyring.items.clear();
    EXPECT_FALSE(awaitTask(CloudflareToken::isSet(), 30000));
    EXPECT_EQ(awaitTask(CloudflareToken::read(PersonConfirm::checkReason), 30000), std::nullopt);
}

TEST_F(CloudflareTest, AKeyringThatFailsGivesOneSentenceAndKeepsNothing)
{
    keyring.failure = QStringLiteral("no keyring is running");
    try {
        awaitTask(CloudflareToken::save("t"), 30000);
        ADD_FAILURE() << "no error";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.userText(), "The keychain did not keep the token (no keyring is running).");
    }
    // With the same failing keyring, isSet answers false while remove throws.
    EXPECT_FALSE(awaitTask(CloudflareToken::isSet(), 30000));
    EXPECT_THROW(awaitTask(CloudflareToken::remove(), 30000), EngineError);
    EXPECT_TRUE(keyring.items.empty());
    EXPECT_FALSE(QSettings().allKeys().join(' ').contains("token"));
}
