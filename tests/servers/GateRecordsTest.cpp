/*
 * Checks the records read from gate and server JSON and the values they work out from their
 * fields. Decoding is strict: a missing required key, even deep inside, throws DecodeError for the
 * whole record, while optional parts simply come back empty. Derived values are mostly tested on
 * records built in memory, where the few fields that matter are in view.
 */
#include "GateRecords.h"
#include "ServerRecords.h"

#include <gtest/gtest.h>

namespace {

template <typename T>
T decode(const QByteArray& json)
{
    return Json::read<T>(Json::parse(json));
}

// Sets only the slug and the containers; the stack has no commits and no backend until a test adds
// them.
AppStack stack(std::vector<AppContainer> containers)
{
    AppStack s;
    s.slug = "shop";
    s.containers = std::move(containers);
    return s;
}

const QByteArray sha40 = "abcdef0123456789abcdef0123456789abcdef01";

} // namespace

TEST(GateRecords, AppsAnswerDecodesStrictly)
{
    const AppsView v = decode<AppsView>(R"({"full": true, "ready": null, "stacks": [], "history": [],
        "keysError": "The gate cannot show its keys."})");
    EXPECT_FALSE(v.ready);
    EXPECT_FALSE(v.keys);
    EXPECT_FALSE(v.personKey(QString("SHA256:x")));
    EXPECT_THROW(decode<AppsView>(R"({"full": true, "stacks": [], "history": []})"), DecodeError);
    // "earlier" has no "frontend" here; the gap sits inside one stack and still rejects the whole
    // view.
    EXPECT_THROW(decode<AppsView>(R"({"full": true, "stacks": [{"slug": "shop", "earlier": {"backend": []},
        "containers": [], "commits": []}], "history": [], "keysError": ""})"), DecodeError);
}

TEST(GateRecords, PersonKeyMatchesFingerprintAndAbility)
{
    AppsView v;
    // "SHA256:a" belongs to two keys and the deploy key comes first, so matching on the
    // fingerprint alone would return "deploy" instead of "ana-old".
    v.keys = std::vector<GateKey>{{"deploy", "deploy", "SHA256:a", {}, ""}, {"ana", "person", "SHA256:b", {"hold"}, ""},
        {"ana-old", "person", "SHA256:a", {}, ""}};
    ASSERT_TRUE(v.personKey(QString("SHA256:a")));
    EXPECT_EQ(v.personKey(QString("SHA256:a"))->name, "ana-old");
    EXPECT_EQ(v.personKey(QString("SHA256:b"))->name, "ana");
    EXPECT_FALSE(v.personKey(QString("SHA256:c")));
    EXPECT_FALSE(v.personKey(std::nullopt));
}

TEST(GateRecords, NewerComparesOnlyTheBackendByPrefix)
{
    AppStack s = stack({});
    EXPECT_FALSE(s.newer());
    s.commits = {{QString::fromLatin1(sha40), "Fix", {}, {}}};
    EXPECT_TRUE(s.newer()) << "no backend";
    s.backend = AppPart{QString::fromLatin1(sha40.left(7)), {}, {}};
    EXPECT_FALSE(s.newer()) << "short sha of the same commit";
    s.backend = AppPart{"1234567", {}, {}};
    EXPECT_TRUE(s.newer());
    // An empty string is a prefix of any sha, so without a special rule this backend would pass
    // for the newest commit.
    s.backend = AppPart{"", {}, {}};
    EXPECT_TRUE(s.newer()) << "an empty sha names no commit";
    EXPECT_FALSE(AppStack::same(QString(""), QString("")));
    EXPECT_FALSE(AppStack::same(std::nullopt, QString("abc")));
}

TEST(GateRecords, DerivedTexts)
{
    EXPECT_EQ(stack({}).name(), "Shop");
    AppStack empty = stack({});
    empty.slug = "";
    EXPECT_EQ(empty.name(), "");

    EXPECT_EQ(stack({}).containersLine(), "None listed");
    // Running is counted by state alone, so an unhealthy container still counts, as in "1 of 1
    // running", and is then named after the dot. An empty health text is no complaint: "b" below
    // still belongs to "all fine".
    EXPECT_EQ(stack({{"web", "running", "healthy"}, {"db", "exited", ""}}).containersLine(), "1 of 2 running · db exited");
    EXPECT_EQ(stack({{"web", "running", "unhealthy"}}).containersLine(), "1 of 1 running · web unhealthy");
    EXPECT_EQ(stack({{"a", "running", "healthy"}, {"b", "running", ""}, {"c", "running", "healthy"}}).containersLine(),
        "3 running, all fine");

    AppStack parts = stack({});
    parts.earlier.backend = {{"b1", "back", {}, {}}};
    parts.earlier.frontend = {{"f1", "front", {}, {}}};
    EXPECT_EQ(parts.earlierOf("frontend").front().sha, "f1");
    EXPECT_EQ(parts.earlierOf("backend").front().sha, "b1");
    // The part name is matched exactly; "Frontend" with a capital gets the backend's list.
    EXPECT_EQ(parts.earlierOf("Frontend").front().sha, "b1");

    EXPECT_EQ(shortSha(QString::fromLatin1(sha40)), "abcdef0");
    EXPECT_EQ(shortSha("abcd"), "abcd");
}

TEST(ServerRecords, DetailWithoutSurveyAndSurveyWithoutGood)
{
    const ServerDetailData d = decode<ServerDetailData>(R"({"id": "s1", "name": "One", "host": "one.example",
        "user": "root", "key": "k"})");
    EXPECT_FALSE(d.survey);
    // Only "good" is missing from this survey. An absent survey is accepted, but an incomplete one
    // rejects the detail around it.
    EXPECT_THROW(decode<ServerDetailData>(R"({"id": "s1", "name": "One", "host": "h", "user": "u", "key": "k",
        "survey": {"at": "t", "asRoot": true, "host": "h", "os": "Debian", "cpus": 2, "memory": "4 GB", "disk": "1 TB",
        "findings": [], "checks": [], "people": [], "runs": []}})"), DecodeError);
}

TEST(ServerRecords, DerivedFigures)
{
    ServerSurvey s;
    s.findings = {{"low", "a", ""}, {"medium", "b", ""}, {"high", "c", ""}, {"Low", "d", ""}};
    // Only the exact word "low" is left out of the count, so "medium", "high" and "Low" make 3.
    EXPECT_EQ(s.needsWork(), 3);
    EXPECT_EQ(ServerSurvey{}.needsWork(), 0);
    EXPECT_DOUBLE_EQ((ServerNowData::Used{2, 8}.share()), 0.25);
    // With a total of 0 the share is set to 0 instead of being divided.
    EXPECT_DOUBLE_EQ((ServerNowData::Used{3, 0}.share()), 0.0);
    EXPECT_THROW(decode<ServerPerson>(R"({"user": "root", "how": "ssh", "logins": "none"})"), DecodeError);
}
