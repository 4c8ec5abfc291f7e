// What a caller of Engine::call gets for each kind of answer: the error answer wins for objects,
// everything else is the requested record or one fixed decoding failure.
#include "AwaitTask.h"
#include "ControlStatus.h"
#include "Engine.h"
#include "EngineCommands.h"
#include "FakeEngine.h"
#include "HelpLogRecords.h"
#include "OpenAnswer.h"
#include "SetupRecords.h"
#include "StatusFixture.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Turns a decoding result into text, so that one comparison checks both which exception came and
// what it says: "engine: No." for an EngineError, "decode: " and the sentence for a DecodeError,
// "none" when the answer was accepted. An exception of another type passes through and fails the
// test.
template <typename T>
QString failureOf(const QByteArray& answer)
{
    try {
        (void)Engine::decode<T>(answer);
    } catch (const EngineError& e) {
        return "engine: " + e.userText();
    } catch (const DecodeError& e) {
        return "decode: " + e.userText();
    }
    return "none";
}

// What failureOf gives for a decoding failure. The prefix has to stay the same as in its second
// catch.
const QString decodeFailure = "decode: " + DecodeError::sentence;

// Compact output has no blank after a colon. The integer test depends on that, as it searches the
// text for "v":1 and would find nothing in the indented form.
QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(EngineDecode, AnErrorObjectWinsWhateverRecordWasAskedFor)
{
    // The answer has "ok" as well, which is enough for an OpenAnswer, so this passes only if
    // "error" is looked at before the record. For the list of checks the object would be the wrong
    // shape, and still the engine's own sentence comes out.
    const QByteArray answer = R"({"error":"The company isn’t known here.","ok":true,"url":"x"})";
    EXPECT_EQ(failureOf<OpenAnswer>(answer), "engine: The company isn’t known here.");
    EXPECT_EQ(failureOf<std::vector<SetupCheck>>(answer), "engine: The company isn’t known here.");
    EXPECT_EQ(failureOf<std::optional<LogLines>>(answer), "engine: The company isn’t known here.");
    EXPECT_EQ(failureOf<ControlStatus>(answer), "engine: The company isn’t known here.");
    // The extra parentheses keep the comma in std::map<QString, bool> from splitting the macro's
    // arguments.
    EXPECT_EQ((failureOf<std::map<QString, bool>>(R"({"error":"No."})")), "engine: No.");
}

TEST(EngineDecode, OnlyATextErrorIsAnErrorAnswer)
{
    // "error" that is not text is just a key the record does not name.
    const OpenAnswer open = Engine::decode<OpenAnswer>(R"({"error":5,"ok":true})");
    EXPECT_TRUE(open.ok);
    // A null error is no error answer either, so decoding goes on to the record and fails there,
    // because "ok" is missing.
    EXPECT_EQ(failureOf<OpenAnswer>(R"({"error":null})"), decodeFailure);
}

TEST(EngineDecode, AListIsNeverAnErrorAnswer)
{
    const auto checks = Engine::decode<std::vector<SetupCheck>>(
        R"([{"id":"node","label":"Node.js","ok":true,"detail":"Installed"}])");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].label, "Node.js");
    // An "error" inside a list element does not count. The element is read as a SetupCheck and
    // fails for want of its fields.
    EXPECT_EQ(failureOf<std::vector<SetupCheck>>(R"([{"error":"nope"}])"), decodeFailure);
}

TEST(EngineDecode, BadAnswersFailWithTheOneDecodingSentence)
{
    struct Case {
        const char* name;
        QByteArray answer;
    };
    // Each row is broken in another way, yet none may pass or give a sentence of its own. The list
    // holds a valid record and the two documents start with one, so neither unwrapping a list nor
    // stopping after the first document is allowed.
    const Case cases[] = {
        {"empty", ""},
        {"only white space", " \n"},
        {"not JSON", "Starting the engine…"},
        {"truncated", R"({"ok":tr)"},
        {"two documents", R"({"ok":true}{"ok":true})"},
        {"a list for a record", R"([{"ok":true}])"},
        {"null for a record", "null"},
        {"a number", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf<OpenAnswer>(c.answer), decodeFailure) << c.name;
    // The checks above compare with the constant and would pass whatever it said; this one holds
    // the wording itself.
    EXPECT_EQ(DecodeError::sentence, "The data couldn’t be read because it isn’t in the correct format.");
}

TEST(EngineDecode, NullIsNoAnswerOnlyWhereTheAnswerIsOptional)
{
    EXPECT_FALSE(Engine::decode<std::optional<LogLines>>("null").has_value());
    // White space around null is accepted, and the optional works for a list as it does for a
    // record.
    EXPECT_FALSE(Engine::decode<std::optional<std::vector<SetupCheck>>>(" null\n").has_value());
    // Only a null in place of the whole answer means "no answer". A null in a field, empty output
    // and a list where a record belongs are still failures.
    EXPECT_EQ(failureOf<std::optional<LogLines>>(R"({"lines":null})"), decodeFailure);
    EXPECT_EQ(failureOf<std::optional<LogLines>>(""), decodeFailure);
    EXPECT_EQ(failureOf<std::optional<LogLines>>("[]"), decodeFailure);
    const auto lines = Engine::decode<std::optional<LogLines>>(R"({"lines":["a","b"]})");
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->lines, (std::vector<QString>{"a", "b"}));
}

TEST(EngineDecode, IntegersMustBeWholeAndWithinTwoToTheFiftyThree)
{
    QJsonObject status = StatusFixture::status({});
    const QByteArray text = compact(status);
    // Puts the number in as raw text, so the decoder sees it exactly as written: with "2.0" the
    // answer holds "v":2.0. Built as a JSON value first, the digits could be rounded or rewritten
    // before the decoder got them.
    auto withV = [&](const char* v) { return QByteArray(text).replace("\"v\":1", QByteArray("\"v\":") + v); };
    // 2^53 is the largest value accepted; the next whole number, ending in 993, is refused below.
    EXPECT_EQ(Engine::decode<ControlStatus>(withV("9007199254740992")).v, 9007199254740992LL);
    EXPECT_EQ(Engine::decode<ControlStatus>(withV("-3")).v, -3);
    // The value decides, not the spelling: 2.0 is whole and gives 2, while 1.5 is refused.
    EXPECT_EQ(Engine::decode<ControlStatus>(withV("2.0")).v, 2);
    EXPECT_EQ(failureOf<ControlStatus>(withV("9007199254740993000")), decodeFailure);
    // Its nearest double is 2^53 itself: it must not pass as that.
    EXPECT_EQ(failureOf<ControlStatus>(withV("9007199254740993")), decodeFailure);
    EXPECT_EQ(failureOf<ControlStatus>(withV("-9007199254740993")), decodeFailure);
    EXPECT_EQ(failureOf<ControlStatus>(withV("1.5")), decodeFailure);
    EXPECT_EQ(failureOf<ControlStatus>(withV("\"1\"")), decodeFailure);
    EXPECT_EQ(failureOf<ControlStatus>(withV("true")), decodeFailure);
}

// The same rules through real engine processes.
TEST(EngineCall, DecodesTheAnswerOfARealRun)
{
    FakeEngine engine;
    engine.on({"status"}, FakeEngine::Reply::json(StatusFixture::status({StatusFixture::company("acme", "running")})));
    engine.on({"open", "acme", "studio", "--hand-back"},
        FakeEngine::Reply::json(QJsonObject{{"error", "The studio is not running."}, {"ok", false}}));
    engine.on({"log", "acme", "--lines", "300"}, FakeEngine::Reply::json(QJsonValue::Null));
    // Ends normally without printing, so the answer is empty, which is not the same as null.
    engine.on({"setup"}, FakeEngine::Reply::nothing());
    // Prints the start of an object and then dies. The bytes still count as the answer, so the
    // caller meets a decoding failure and not a message about the crash.
    engine.on({"places", "acme"}, FakeEngine::Reply().raw(R"({"folders":[)").crash());

    const ControlStatus status = awaitTask(Engine::call<ControlStatus>({"status"}));
    ASSERT_EQ(status.companies.size(), 1u);
    EXPECT_EQ(status.companies[0].id, "acme");
    EXPECT_EQ(status.companies[0].state, CompanyState::running);

    try {
        awaitTask(Engine::call<OpenAnswer>({"open", "acme", "studio", "--hand-back"}));
        // Reached only when nothing was thrown. ADD_FAILURE records the failure and lets the rest
        // of the test run.
        ADD_FAILURE() << "expected the engine's error";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.userText(), "The studio is not running.");
    }

    EXPECT_FALSE(awaitTask(Engine::call<std::optional<LogLines>>({"log", "acme", "--lines", "300"})).has_value());

    // Both are asked for as optional lists, where a plain null would be accepted, so the failure
    // comes from the empty and the cut-off text. An EngineError would be the wrong kind here and
    // is reported as such.
    for (const QStringList& words : {QStringList{"setup"}, QStringList{"places", "acme"}}) {
        try {
            awaitTask(Engine::call<std::optional<std::vector<SetupCheck>>>(words));
            ADD_FAILURE() << "expected a decoding failure for " << words.join(' ').toStdString();
        } catch (const EngineError& e) {
            ADD_FAILURE() << e.what();
        } catch (const DecodeError& e) {
            EXPECT_EQ(e.userText(), DecodeError::sentence);
        }
    }
}

TEST(EngineCall, HandsTheInputToTheEngine)
{
    FakeEngine engine;
    engine.on({"cloudflare-verify"}, FakeEngine::Reply::json(QJsonObject{{"ok", true}}));
    const QByteArray input = R"({"token":"secret-token"})";
    const auto answer = awaitTask(Engine::call<std::map<QString, bool>>({"cloudflare-verify"}, input));
    EXPECT_EQ(answer.at("ok"), true);
    const auto calls = engine.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].input, input);
}

TEST(EngineCommands, UnknownCommandIsTheEnginesPhraseAtTheStart)
{
    // The phrase has to stand at the very start in exactly this case; what follows it is free. A
    // leading blank or any words before it make the answer an ordinary error.
    EXPECT_TRUE(isUnknownCommand("tavrel knows status, start and stop."));
    EXPECT_TRUE(isUnknownCommand("tavrel knows"));
    EXPECT_FALSE(isUnknownCommand("Tavrel knows status."));
    EXPECT_FALSE(isUnknownCommand(" tavrel knows status."));
    EXPECT_FALSE(isUnknownCommand("The engine: tavrel knows status."));
    EXPECT_FALSE(isUnknownCommand(""));
}
