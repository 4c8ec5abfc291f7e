/*
 * Feeds small JSON texts to the record decoders and compares the resulting values, to pin down
 * which malformed input is tolerated and which throws DecodeError. Change records and trial status
 * go through the decode helper, while the way back is read from raw multi-line command output by
 * WayBackState::fromDryRun. Where a table is used, the JSON text or the case's name is attached to
 * the expectation, so a failure shows which row broke.
 */
#include "ChangesRecords.h"
#include "TrialStatus.h"
#include "WayBackState.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// T appears only in the return type, so callers must name it. Errors from parsing or reading pass
// through as exceptions, which the EXPECT_THROW checks rely on.
template <typename T>
T decode(const QByteArray& json)
{
    return Json::read<T>(Json::parse(json));
}

} // namespace

TEST(ChangesRecords, FileCountReadsNumbersListsAndAnythingElseAsNone)
{
    struct Case {
        const char* json;
        qint64 count;
        std::vector<QString> names;
    };
    // A whole number gives a count without names, and a list of strings gives both. Other shapes
    // give zero rather than an error, and one wrong element voids the whole list: ["a.js", 1]
    // counts 0, not 1.
    const Case cases[] = {
        {"3", 3, {}},
        {R"(["a.js", "b.js"])", 2, {"a.js", "b.js"}},
        {R"({"count": 4})", 0, {}},
        {R"("3")", 0, {}},
        {"2.5", 0, {}},
        {"null", 0, {}},
        {R"(["a.js", 1])", 0, {}},
    };
    for (const Case& c : cases) {
        // The required "processes" key is present in each text, so only the value of "files"
        // differs between cases.
        const QByteArray json = QByteArray(R"({"processes": 1, "files": )") + c.json + "}";
        const ChangeSide side = decode<ChangeSide>(json);
        EXPECT_EQ(side.files.count, c.count) << c.json;
        EXPECT_EQ(side.files.names, c.names) << c.json;
    }
}

TEST(ChangesRecords, FileCountIsWrittenBackAsNamesOrCount)
{
    EXPECT_EQ((FileCount{3, {}}.toValue()), QJsonValue(3));
    // When names are known they are written instead of the number, so the count of 2 does not
    // appear beside them.
    EXPECT_EQ((FileCount{2, {"a.js", "b.js"}}.toValue()), QJsonValue(QJsonArray{"a.js", "b.js"}));
}

TEST(ChangesRecords, MissingFilesKeyStillFails)
{
    // An odd value under "files" reads as none, but leaving the key out is an error, for a side as
    // well as for a group.
    EXPECT_THROW(decode<ChangeSide>(R"({"processes": 1})"), DecodeError);
    EXPECT_THROW(decode<ChangeGroup>(R"({"code": "c", "name": "n", "kind": "new"})"), DecodeError);
}

TEST(ChangesRecords, AnswerNeedsOnlyRelation)
{
    const ChangesAnswer a = decode<ChangesAnswer>(R"({"relation": "same"})");
    EXPECT_EQ(a.relation, "same");
    // Absent optional parts stay empty instead of becoming default records, so callers can tell
    // "not sent" from "sent as zero".
    EXPECT_FALSE(a.here);
    EXPECT_FALSE(a.live);
    EXPECT_FALSE(a.room);
    EXPECT_FALSE(a.note);
    EXPECT_THROW(decode<ChangesAnswer>(R"({"here": {"processes": 1, "files": 2}})"), DecodeError);
    // A wrongly typed optional field fails too.
    EXPECT_THROW(decode<ChangesAnswer>(R"({"relation": "same", "room": {"fresh": "yes"}})"), DecodeError);
}

TEST(ChangesRecords, StatesCompareByCaseAndAnswer)
{
    ChangesAnswer a;
    a.relation = "ahead";
    ChangesAnswer b = a;
    // The two answers now differ in the note alone, so equality has to look past the relation.
    b.note = "x";
    EXPECT_EQ(ChangesState::value(a), ChangesState::value(a));
    EXPECT_NE(ChangesState::value(a), ChangesState::value(b));
    EXPECT_NE(ChangesState::value(a), ChangesState::unavailable());
    EXPECT_EQ(ChangesState::loading(), ChangesState::loading());
}

TEST(TrialStatusRecord, EmptyObjectIsAStatusWithNothingTried)
{
    const TrialStatus t = decode<TrialStatus>("{}");
    EXPECT_EQ(t, TrialStatus{});
    EXPECT_FALSE(t.isActive());
    // The text "true" is not taken for a boolean; a wrong type fails even though the key itself
    // may be absent.
    EXPECT_THROW(decode<TrialStatus>(R"({"active": "true"})"), DecodeError);
    EXPECT_THROW(decode<TrialStatus>(R"({"steps": [1]})"), DecodeError);
}

TEST(TrialStatusRecord, StepsAreStreamLines)
{
    const TrialStatus t = decode<TrialStatus>(
        R"({"active": true, "way": "quick", "steps": [{"kind": "step", "step": "trial", "ok": "no"}]})");
    EXPECT_TRUE(t.isActive());
    ASSERT_TRUE(t.steps);
    ASSERT_EQ(t.steps->size(), 1u);
    EXPECT_EQ(t.steps->front().step, "trial");
    // Inside a step the reading is more lenient than for "active": the text "no" under "ok" does
    // not throw and just leaves ok unset or false.
    EXPECT_FALSE(t.steps->front().ok);
}

TEST(WayBack, DryRunOutputGivesTheState)
{
    const QByteArray macPlan = R"({"kind": "plan", "where": "mac", "line": "This Mac goes back too."})";
    // From and to are the same version here, which is the case that keeps the Mac line and the end
    // time. In the text called earlier, from is 1.4.1 and to is 1.4.2, so the line is dropped even
    // when a Mac plan was printed.
    const QByteArray samePublish =
        R"({"kind": "result", "ok": true, "from": {"version": "1.4.2"}, "to": {"version": "1.4.2"}, "until": "2026-03-01T10:00:00Z"})";
    const QByteArray earlier = R"({"kind": "result", "ok": true, "from": {"version": "1.4.1"}, "to": {"version": "1.4.2"}})";

    struct Case {
        const char* what;
        QByteArray output;
        WayBackState expected;
    };
    // Lines are judged by kind and not by position, so a plan may follow the result. Among several
    // Mac plans or several results the last one counts: a good result followed by one with ok
    // false gives none. A result needs ok as a real boolean true and a textual version under "to".
    // Lines that are not JSON objects, including invalid UTF-8, are skipped without spoiling the
    // good ones.
    const Case cases[] = {
        {"plan then same-version result", macPlan + "\n" + samePublish + "\n",
            WayBackState::available("1.4.2", "2026-03-01T10:00:00Z", true, "This Mac goes back too.")},
        {"earlier version: no line", macPlan + "\n" + earlier, WayBackState::available("1.4.2", std::nullopt, false, std::nullopt)},
        {"plan after the result", samePublish + "\n" + macPlan,
            WayBackState::available("1.4.2", "2026-03-01T10:00:00Z", true, "This Mac goes back too.")},
        {"later of two mac plans, live plan never",
            QByteArray(R"({"kind": "plan", "where": "mac", "line": "first"})") + "\n" + samePublish + "\n"
                + R"({"kind": "plan", "where": "mac", "line": "second"})" + "\n"
                + R"({"kind": "plan", "where": "live", "line": "live"})",
            WayBackState::available("1.4.2", "2026-03-01T10:00:00Z", true, "second")},
        {"to without version", R"({"kind": "result", "ok": true, "to": {}})", WayBackState::none()},
        {"ok false", R"({"kind": "result", "ok": false, "to": {"version": "1.0.0"}})", WayBackState::none()},
        {"ok missing", R"({"kind": "result", "to": {"version": "1.0.0"}})", WayBackState::none()},
        {"ok as text", R"({"kind": "result", "ok": "true", "to": {"version": "1.0.0"}})", WayBackState::none()},
        {"version as number", R"({"kind": "result", "ok": true, "to": {"version": 1}})", WayBackState::none()},
        {"no result line", macPlan, WayBackState::none()},
        {"error answer", R"({"error": "Live has no way back."})", WayBackState::none()},
        {"only the last result counts",
            earlier + "\n" + R"({"kind": "result", "ok": false})", WayBackState::none()},
        {"junk and blank lines skipped",
            "not json\n\n\n" + earlier + "\n[1,2]\n\xff\xfe\n", WayBackState::available("1.4.2", std::nullopt, false, std::nullopt)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WayBackState::fromDryRun(c.output), c.expected) << c.what;
}
