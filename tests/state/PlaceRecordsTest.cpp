/*
 * Checks how place records are decoded from JSON and what a record takes over from an earlier
 * answer. Decoding tests send raw JSON through Json::parse and Json::read, where a missing or
 * mistyped field ends in DecodeError. The other tests build records by hand and cover two steps:
 * keepingLastVerification takes the release verified last from the previous record, and
 * unavailable turns a record into the one shown after a failed check. Both pass that release on in
 * lastVerified, so it outlasts answers that verify nothing.
 */
#include "PlaceRecords.h"

#include <gtest/gtest.h>

namespace {

PlaceView place(const QByteArray& json)
{
    return Json::read<PlaceView>(Json::parse(json));
}

// The two releases land in different fields with different dates: verified is this answer's own
// release, carried is one from an earlier answer. An omitted value leaves its optional empty.
PlaceView livePlace(std::optional<QString> target, std::optional<QString> verified, std::optional<QString> carried = {})
{
    PlaceView p;
    p.name = "Live";
    p.state = "online";
    p.liveTarget = target;
    if (verified)
        p.verifiedRelease = VerifiedLiveRelease{*verified, "ref-" + *verified, "2026-01-02T10:00:00Z"};
    if (carried)
        p.lastVerified = VerifiedLiveRelease{*carried, "ref-" + *carried, "2026-01-01T10:00:00Z"};
    return p;
}

const QByteArray minimalPlace = R"({"name": "Live", "state": "online", "rows": [],
    "database": {"kind": "postgres", "where": "server"}})";

} // namespace

TEST(PlaceRecords, MinimalPlaceDecodesWithEveryOptionalAbsent)
{
    const PlaceView p = place(minimalPlace);
    EXPECT_EQ(p.name, "Live");
    EXPECT_FALSE(p.ok);
    EXPECT_FALSE(p.link);
    EXPECT_FALSE(p.pending);
    EXPECT_FALSE(p.verifiedRelease);
    EXPECT_FALSE(p.database.size);
}

TEST(PlaceRecords, BadPlaceFailsTheWholeAnswer)
{
    // Each JSON breaks one rule: rows is missing, database is missing, ok is text instead of a
    // boolean, and a row lacks its third field. One bad place must throw for the whole list rather
    // than be dropped from it.
    for (const QByteArray& json : {
             QByteArray(R"({"places": [{"name": "Live", "state": "s", "database": {"kind": "k", "where": "w"}}]})"),
             QByteArray(R"({"places": [{"name": "Live", "state": "s", "rows": []}]})"),
             QByteArray(R"({"places": [{"name": "Live", "state": "s", "ok": "yes", "rows": [],
                 "database": {"kind": "k", "where": "w"}}]})"),
             QByteArray(R"({"places": [{"name": "Live", "state": "s", "rows": [{"label": "Version", "value": "1"}],
                 "database": {"kind": "k", "where": "w"}}]})"),
         })
        EXPECT_THROW(Json::read<PlacesAnswer>(Json::parse(json)), DecodeError) << json.constData();
}

TEST(PlaceRecords, EmptyPlacesListIsValid)
{
    EXPECT_TRUE(Json::read<PlacesAnswer>(Json::parse(R"({"places": []})")).places.empty());
}

TEST(PlaceRecords, SameTargetCarriesTheLastVerifiedRelease)
{
    const PlaceView fresh = livePlace("T", std::nullopt);
    const PlaceView fromVerified = fresh.keepingLastVerification(livePlace("T", "1.4.2"));
    ASSERT_TRUE(fromVerified.lastVerified);
    EXPECT_EQ(fromVerified.lastVerified->version, "1.4.2");

    // A place that itself only carried 1.4.2 passes it on, however many answers pass.
    const PlaceView fromCarried = fresh.keepingLastVerification(fromVerified);
    ASSERT_TRUE(fromCarried.lastVerified);
    EXPECT_EQ(fromCarried.lastVerified->version, "1.4.2");
}

TEST(PlaceRecords, NothingCarriesOverWhenTheRuleDoesNotHold)
{
    struct Case {
        const char* what;
        PlaceView fresh;
        std::optional<PlaceView> previous;
    };
    PlaceView other = livePlace("T", std::nullopt);
    other.name = "Test";
    PlaceView ownVerification = livePlace("T", "1.5.0", "0.9.0");
    // Each row breaks one condition and expects the fresh record back unchanged. Two absent
    // targets do not count as the same target. The record with its own 1.5.0 keeps the older 0.9.0
    // in lastVerified and does not take 1.4.2.
    const Case cases[] = {
        {"other target", livePlace("T", std::nullopt), livePlace("U", "1.4.2")},
        {"previous without target", livePlace("T", std::nullopt), livePlace(std::nullopt, "1.4.2")},
        {"no previous place", livePlace("T", std::nullopt), std::nullopt},
        {"new place without target", livePlace(std::nullopt, std::nullopt), livePlace(std::nullopt, "1.4.2")},
        {"own verified release", ownVerification, livePlace("T", "1.4.2")},
        {"not Live", other, livePlace("T", "1.4.2")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fresh.keepingLastVerification(c.previous), c.fresh) << c.what;
}

TEST(PlaceRecords, UnavailableKeepsAddressesAndTheReleaseVerifiedLast)
{
    PlaceView p = livePlace("T", "1.4.2");
    p.ok = true;
    p.link = "https://live.example";
    p.appUrl = "https://app.example";
    // Four rows become two: both Address rows stay, in their order and whatever their third value
    // is, while Version and Owner go.
    p.rows = {{"Version", "1.4.2", false}, {"Address", "a.example", false}, {"Owner", "x", true},
        {"Address", "b.example", true}};
    p.database.size = "3 GB";
    p.stale = true;

    const PlaceView u = p.unavailable();
    EXPECT_EQ(u.name, "Live");
    EXPECT_EQ(u.state, "Could not check");
    EXPECT_EQ(u.ok, false);
    EXPECT_EQ(u.link, p.link);
    EXPECT_EQ(u.appUrl, p.appUrl);
    EXPECT_EQ(u.liveTarget, p.liveTarget);
    EXPECT_EQ(u.stale, true);
    ASSERT_EQ(u.rows.size(), 2u);
    EXPECT_EQ(u.rows[0].value, "a.example");
    EXPECT_EQ(u.rows[1].value, "b.example");
    EXPECT_EQ(u.database, (PlaceDatabase{"Not verified", "Not verified", {}, {}, {}, {}, {}, {}}));
    EXPECT_EQ(u.pending, "Live status could not be checked.");
    // The release moves from verifiedRelease to lastVerified: a failed check verifies nothing, but
    // 1.4.2 stays known.
    EXPECT_FALSE(u.verifiedRelease);
    ASSERT_TRUE(u.lastVerified);
    EXPECT_EQ(u.lastVerified->version, "1.4.2");

    // Applied again it keeps the same release, since the first result has no verified one.
    EXPECT_EQ(u.unavailable().lastVerified, u.lastVerified);
}

TEST(PlaceRecords, UnavailableWithoutAddressRowsHasNoRows)
{
    PlaceView p = livePlace("T", std::nullopt);
    p.rows = {{"Version", "1.0.0", false}};
    EXPECT_TRUE(p.unavailable().rows.empty());
}
