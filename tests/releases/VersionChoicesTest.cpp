/*
 * Pins how version choices read from JSON treat absent keys, wrong types and comparison. JSON
 * cases pass through decode, so a DecodeError raised by one nested choice surfaces as failure of
 * the whole answer. The comparison test builds its values directly and changes one field at a
 * time.
 */
#include "VersionChoices.h"

#include <gtest/gtest.h>

namespace {

VersionChoices decode(const QByteArray& json)
{
    return Json::read<VersionChoices>(Json::parse(json));
}

} // namespace

TEST(VersionChoices, OptionalKeysMayBeMissingAndStayOutWhenWrittenBack)
{
    // The unknown key "other" is dropped, and a null createdAt reads like a missing one, so
    // neither comes back from toJson().
    const VersionChoices c = decode(R"({"choices": [{"version": "1.5.0", "note": "n", "current": false,
        "runs": "live-first", "newBase": ["a.db"], "createdAt": null, "other": 1}]})");
    ASSERT_EQ(c.choices.size(), 1u);
    const VersionChoice& choice = c.choices.front();
    EXPECT_FALSE(choice.createdAt);
    EXPECT_FALSE(choice.detail);
    EXPECT_FALSE(choice.exactLive);
    const QJsonObject written = choice.toJson();
    // QJsonObject::keys() returns sorted names, so this list has to stay alphabetical.
    EXPECT_EQ(written.keys(), (QStringList{"current", "newBase", "note", "runs", "version"}));
    EXPECT_EQ(Json::read<VersionChoice>(written), choice);
    EXPECT_FALSE(c.toJson().contains("live"));
}

TEST(VersionChoices, AChoiceMissingARequiredKeyFailsTheWholeAnswer)
{
    EXPECT_THROW(decode(R"({"choices": [{"version": "1.5.0", "note": "n", "current": false, "newBase": []}]})"),
        DecodeError);
    // Here all the required keys are present, but "current" is a string instead of a boolean.
    EXPECT_THROW(decode(R"({"choices": [{"version": "1.5.0", "note": "n", "current": "no", "runs": "r", "newBase": []}]})"),
        DecodeError);
    EXPECT_THROW(decode(R"({"live": "1.4.0"})"), DecodeError);
}

TEST(VersionChoices, ChoicesCompareAndHashOverAllFields)
{
    VersionChoice a{"1.5.0", "n", false, "live-first", {"a.db"}, std::nullopt, std::nullopt, std::nullopt};
    VersionChoice b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // An optional holding false is not equal to an empty one.
    b.exactLive = false;
    EXPECT_FALSE(a == b);
    b = a;
    b.newBase.push_back("b.db");
    EXPECT_FALSE(a == b);
}
