/*
 * Decodes short JSON texts into the local-access records and checks both the stored fields and the
 * answers worked out from them. Two kinds of odd input are kept apart. A missing required key or a
 * value of the wrong type throws DecodeError during decoding, while an unknown word in a text
 * field is stored as it is and only drops out when a profile is derived from it.
 */
#include "LocalAccessRecords.h"

#include <gtest/gtest.h>

namespace {
// Runs the same parse and read steps for every record type, and lets their exceptions reach the
// caller so that EXPECT_THROW can see them.
template <typename T>
T decode(const char* json)
{
    return Json::read<T>(Json::parse(QByteArray(json)));
}
}

TEST(LocalAccessReading, DecodesStrictlyAndIgnoresOtherKeys)
{
    const auto r = decode<LocalAccessReading>(
        R"({"state":"revoked","currentProfile":"device-possession","draftProfile":"made-up","draftState":"requested",
            "canDiscover":true,"extra":{"x":1}})");
    EXPECT_EQ(r.state, "revoked");
    EXPECT_EQ(r.currentProfile, "device-possession");
    EXPECT_EQ(r.draftProfile, "made-up");
    EXPECT_EQ(r.canDiscover, true);

    const auto bare = decode<LocalAccessReading>(R"({"state":"ready","draftState":null})");
    // A missing key and an explicit null both end up as nullopt. The values stand in the order
    // state, currentProfile, draftProfile, draftState, canDiscover.
    EXPECT_EQ(bare, (LocalAccessReading{"ready", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));

    // Only state is required, and null does not satisfy it. Nothing is converted: 3 is no text and
    // "yes" is no boolean.
    for (const char* bad : {R"({})", R"({"state":null})", R"({"state":3})", R"({"state":"ready","canDiscover":"yes"})",
                            R"({"state":"ready","draftState":false})", R"([])"})
        EXPECT_THROW(decode<LocalAccessReading>(bad), DecodeError) << bad;

    using Reading = std::optional<LocalAccessReading>;
    EXPECT_EQ(Json::read<Reading>(Json::parse("null")), std::nullopt);
}

TEST(LocalAccessReading, ShownWord)
{
    const auto shown = [](const char* state, std::optional<QString> draft) {
        return LocalAccessReading{state, std::nullopt, std::nullopt, std::move(draft), std::nullopt}.shown();
    };
    // The draft's state replaces the main state only in some cases: "revoked" with a "requested"
    // draft shows "requested", but "ready" and "local-ready" stand whatever the draft says.
    EXPECT_EQ(shown("ready", "awaiting_confirmation"), "ready");
    EXPECT_EQ(shown("local-ready", "requested"), "local-ready");
    EXPECT_EQ(shown("revoked", "requested"), "requested");
    EXPECT_EQ(shown("request-required", std::nullopt), "request-required");
}

TEST(LocalAccessReading, PreviousProfile)
{
    using P = LocalDeviceProfile;
    // A draft profile takes precedence even when its word is unknown: "made-up" gives no profile
    // and does not fall back to the valid current one. The current profile counts only when there
    // is no draft.
    struct Case {
        std::optional<QString> draft, current;
        std::optional<P> previous;
    } cases[] = {
        {"user-verification", "device-possession", P::userVerification},
        {"made-up", "device-possession", std::nullopt},
        {std::nullopt, "device-possession", P::devicePossession},
        {std::nullopt, "made-up", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ((LocalAccessReading{"requested", c.current, c.draft, std::nullopt, std::nullopt}.previousProfile()),
                  c.previous);
}

TEST(LocalAccessReading, ComparesTextsByCanonicalEquivalence)
{
    // The accented letter is one code point here and a plain e plus a combining accent below, so
    // the texts have 4 and 5 units. A plain QString comparison would call them different.
    const LocalAccessReading composed{QString::fromUtf8("caf\u00e9"), std::nullopt, std::nullopt, std::nullopt, true};
    LocalAccessReading decomposed = composed;
    decomposed.state = QString::fromUtf8("cafe\u0301");
    EXPECT_EQ(composed, decomposed);
    decomposed.canDiscover = false;
    EXPECT_NE(composed, decomposed);
}

TEST(LocalOffer, ProfilesKeepOrderDropUnknownWordsAndNeedAnEnabledOffer)
{
    using P = LocalDeviceProfile;
    // A disabled offer yields nothing, whatever it lists. Unknown words are dropped and the rest
    // keep their order, while repeated words stay repeated. A missing or null list counts as
    // empty.
    struct Case {
        const char* json;
        std::vector<P> profiles;
    } cases[] = {
        {R"({"enabled":false,"credentialProfiles":["device-possession"]})", {}},
        {R"({"enabled":true,"credentialProfiles":["device-possession","passkey-v9","user-verification"]})",
         {P::devicePossession, P::userVerification}},
        {R"({"enabled":true,"credentialProfiles":["user-verification","user-verification"]})",
         {P::userVerification, P::userVerification}},
        {R"({"enabled":true})", {}},
        {R"({"enabled":true,"credentialProfiles":null})", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode<LocalOffer>(c.json).profiles(), c.profiles) << c.json;

    // A list element of the wrong type, such as 1, fails the whole decoding, unlike an unknown
    // word, which is merely dropped.
    for (const char* bad : {R"({})", R"({"enabled":"true"})", R"({"enabled":true,"credentialProfiles":"user-verification"})",
                            R"({"enabled":true,"credentialProfiles":[1]})"})
        EXPECT_THROW(decode<LocalOffer>(bad), DecodeError) << bad;
}

TEST(LocalStaged, AuthorizeUrlMustBeAnAddress)
{
    EXPECT_EQ(decode<LocalStaged>(R"({"authorizeUrl":"https://live.example.com/device/confirm?r=1"})").authorizeUrl,
              QUrl("https://live.example.com/device/confirm?r=1"));
    // QUrl can hold an empty or malformed address without throwing, so the decoder has to reject
    // both the empty text and the host with a space itself.
    for (const char* bad : {R"({})", R"({"authorizeUrl":""})", R"({"authorizeUrl":"http://exa mple.com/"})",
                            R"({"authorizeUrl":7})"})
        EXPECT_THROW(decode<LocalStaged>(bad), DecodeError) << bad;
}

TEST(ConnectProblem, ComparesEveryField)
{
    const ConnectProblem p{"It stopped without a reason. Try again or get help.", "failed", true};
    EXPECT_EQ(p, p);
    // Each copy differs from p in exactly one field, so a comparison that left out a field would
    // fail on its line.
    EXPECT_NE(p, (ConnectProblem{p.sentence, std::nullopt, true}));
    EXPECT_NE(p, (ConnectProblem{p.sentence, p.shown, false}));
    EXPECT_NE(p, (ConnectProblem{"Other.", p.shown, true}));
}
