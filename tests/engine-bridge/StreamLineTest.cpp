// Stream lines are read leniently; their payloads are strict inside.
#include "StreamLine.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// For tests that need a line to look at. Where no line is the expected result, parse is called
// directly, because this helper throws.
StreamLine read(const QByteArray& text)
{
    const std::optional<StreamLine> line = StreamLine::parse(text);
    if (!line)
        throw std::runtime_error("line did not read: " + text.toStdString());
    return *line;
}

} // namespace

TEST(StreamLine, AWrongTypeReadsAsAbsentAndTheRestStands)
{
    // Adjacent literals join into one line of JSON. "yes" and 1 are not booleans and "sent" is not
    // a known upload word, so those fields are absent. The 3 in clashes removes the whole list;
    // "a" is not kept alone.
    const StreamLine l = read(R"({"kind":"step","step":"trial","ok":"yes","clashes":["a",3],"upload":"sent",)"
                              R"("state":"running","line":"Uploading","dryRun":1})");
    EXPECT_EQ(l.kind, "step");
    EXPECT_EQ(l.step, "trial");
    EXPECT_EQ(l.state, "running");
    EXPECT_EQ(l.line, "Uploading");
    EXPECT_FALSE(l.ok.has_value());
    EXPECT_FALSE(l.clashes.has_value());
    EXPECT_FALSE(l.upload.has_value());
    EXPECT_FALSE(l.dryRun.has_value());
}

TEST(StreamLine, UnknownKeysAreIgnored)
{
    const StreamLine l = read(R"({"kind":"result","ok":true,"elapsed":12})");
    EXPECT_EQ(l.kind, "result");
    EXPECT_EQ(l.ok, true);
    // Writing back uses the fields that were read, so elapsed is gone and absent fields add no
    // keys.
    EXPECT_EQ(l.toJson(), (QJsonObject{{"kind", "result"}, {"ok", true}}));
}

TEST(StreamLine, OnlyAJsonObjectIsALine)
{
    // Valid JSON that is not an object, an object cut short, plain text and an empty line all give
    // no line, and none of them throws.
    for (const QByteArray& text : {QByteArray("[1]"), QByteArray("3"), QByteArray("\"step\""), QByteArray("null"),
             QByteArray("{\"kind\":"), QByteArray("Publishing…"), QByteArray("")}) {
        EXPECT_FALSE(StreamLine::parse(text).has_value()) << text.toStdString();
    }
}

TEST(StreamLine, APayloadWithOneBadFieldIsAbsentAsAWhole)
{
    // Faulty are the text "3" for files, a from that is plain text where a record is needed, the
    // text "no" for pushed, and a number in lost. The good payloads beside them are still read.
    const StreamLine l = read(R"({"kind":"plan","committed":{"ref":"abc","files":"3"},"from":"1.0",)"
                              R"("to":{"version":"1.1","ref":"r"},"push":{"pushed":"no"},"mac":{"unappliedDatabaseFiles":["a"]},)"
                              R"("wayBack":{"until":null,"sentence":"Until Friday."},"lost":{"from":1}})");
    EXPECT_FALSE(l.committed.has_value());
    EXPECT_FALSE(l.from.has_value());
    EXPECT_FALSE(l.push.has_value());
    EXPECT_FALSE(l.lost.has_value());
    ASSERT_TRUE(l.to.has_value());
    EXPECT_EQ(l.to->version, "1.1");
    ASSERT_TRUE(l.mac.has_value());
    EXPECT_EQ(l.mac->unappliedDatabaseFiles, std::vector<QString>{"a"});
    ASSERT_TRUE(l.wayBack.has_value());
    // A null inside a payload counts as absent where the field is optional, so wayBack stands
    // without its until.
    EXPECT_FALSE(l.wayBack->until.has_value());
    EXPECT_EQ(l.wayBack->sentence, "Until Friday.");
}

TEST(StreamLine, WritesBackTheSameKeys)
{
    // Holds known keys with right types throughout. Anything dropped by the lenient reading would
    // make the comparison below fail.
    const QByteArray text = R"({"kind":"step","step":"push","state":"done","upload":"verified","ok":false,)"
                            R"("committed":{"ref":"abc","files":3,"message":"Fix"},"clashes":["x"],"where":"mac"})";
    const StreamLine l = read(text);
    EXPECT_EQ(l.toJson(), QJsonDocument::fromJson(text).object());
    // toJson() on the document writes indented text by default, so this reading also crosses line
    // breaks.
    EXPECT_EQ(read(QJsonDocument(l.toJson()).toJson()), l);
}

TEST(CommittedTitle, FirstLineThatIsNotEmpty)
{
    struct Case {
        std::optional<QString> message;
        std::optional<QString> title;
    };
    // Empty lines are passed over, but spaces count as content. In the last case the "\r\n"
    // belongs to the first line and the single "\n" after it ends that line, so the title is
    // "One\r\n".
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"\n\n", std::nullopt},
        {"Fix the header\nMore words", "Fix the header"},
        {"\n\nThird\nFourth", "Third"},
        {"   \nNext", "   "},
        // A carriage return and a line feed together are one character, not a line end.
        {"One\r\nTwo", "One\r\nTwo"},
        {"One\r\n\nTwo", "One\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ((Committed{std::nullopt, std::nullopt, c.message}.title()), c.title)
            << c.message.value_or("(none)").toStdString();
}

TEST(TrialUploadReceipt, KeepsTheVerifiedLineUntilANewUploadBegins)
{
    using Upload = StreamLine::Upload;
    // One receipt goes through all the steps below, so each check depends on the reports taken
    // before it and their order matters.
    TrialUploadReceipt r;
    EXPECT_FALSE(r.additionalLine().has_value());

    r.take("running", Upload::verified, "Uploaded and confirmed");
    EXPECT_FALSE(r.additionalLine().has_value()); // it is the current line itself

    // A report without an upload state changes the current line but leaves the verified one in
    // place, which can now be shown in addition.
    r.take("done", std::nullopt, "Trial ready");
    EXPECT_EQ(r.additionalLine(), "Uploaded and confirmed");

    // A verified report without a sentence keeps the earlier one and is not the current line.
    r.take("running", Upload::verified, "");
    EXPECT_EQ(r.additionalLine(), "Uploaded and confirmed");

    // Progress means a new upload has begun, so the earlier confirmation is dropped.
    r.take("running", Upload::progress, "Uploading again");
    EXPECT_FALSE(r.additionalLine().has_value());

    // The new sentence replaces the first one, and it shows as the additional line once "Checking"
    // has become the current line.
    r.take("running", Upload::verified, "Second upload confirmed");
    r.take("running", std::nullopt, "Checking");
    EXPECT_EQ(r.additionalLine(), "Second upload confirmed");
}
