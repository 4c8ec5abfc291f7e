// Folder, try-request, help, log and setup answers.
#include "Engine.h"
#include "FolderRecords.h"
#include "HelpLogRecords.h"
#include "SetupRecords.h"

#include <gtest/gtest.h>

namespace {

// Turns a decode into a yes or no. The decoded value is dropped and a DecodeError becomes false,
// while any other exception escapes and fails the test. With an optional T, true also covers a
// plain null answer, so tests that care about null call Engine::decode themselves and look at
// has_value.
template <typename T>
bool decodes(const QByteArray& answer)
{
    try {
        (void)Engine::decode<T>(answer);
        return true;
    } catch (const DecodeError&) {
        return false;
    }
}

// A well-formed base with an empty list in it. Tests splice it in behind a "base" key, so that a
// folder differs from the plain one by this part alone.
const QByteArray baseDiff = R"({"added":["a.db"],"changed":[],"missing":["m.db"]})";

// The closing brace is added after extra, so extra must be empty or start with a comma. An empty
// extra gives a complete folder without a base.
QByteArray folder(const QByteArray& extra)
{
    return R"({"dir":"/w/try-one","name":"try-one","main":false,"changes":2,"ready":true)" + extra + "}";
}

// Takes extra on the same terms as folder(). The fixed part is a request that decodes by itself,
// so when a test adds one faulty part, that part is the cause of the failure.
QByteArray request(const QByteArray& extra)
{
    return R"({"branch":"b1","commit":"c1","folder":"/w/one","title":"New page","company":"acme",)"
           R"("askedAt":"2026-03-01T09:00:00Z","stage":"asked")" +
        extra + "}";
}

} // namespace

TEST(FolderRecords, FrameFoldersNeedABaseAndLiveFoldersDoNot)
{
    // The same folder text fails here and decodes as LiveFolders below, which pins the difference
    // to the type and not to the text.
    EXPECT_FALSE(decodes<FrameFolders>("{\"folders\":[" + folder("") + "]}"));
    EXPECT_TRUE(decodes<FrameFolders>("{\"folders\":[" + folder(",\"base\":" + baseDiff) + "]}"));
    const LiveFolders live = Engine::decode<LiveFolders>("{\"folders\":[" + folder("") + "]}");
    // ASSERT leaves the test at once, so the index below is not reached with an empty list.
    ASSERT_EQ(live.folders.size(), 1u);
    EXPECT_FALSE(live.folders[0].base.has_value());

    const auto frame = Engine::decode<std::optional<FrameFolders>>(
        "{\"folders\":[" + folder(",\"base\":" + baseDiff + R"(,"note":{"title":"Draft","state":"work"},"against":"x")") +
        "]}");
    ASSERT_TRUE(frame.has_value());
    // A reference into frame, which therefore has to stay alive and unchanged while f is used. The
    // identity checked next is the dir, "/w/try-one", and not the name, "try-one".
    const FrameFolder& f = frame->folders.at(0);
    EXPECT_EQ(f.identity(), "/w/try-one");
    EXPECT_EQ(f.base.missing, std::vector<QString>{"m.db"});
    ASSERT_TRUE(f.note.has_value());
    EXPECT_EQ(f.note->state, "work");
    EXPECT_EQ(f.against, "x");
    // For an optional target a bare null is a good answer that holds nothing; it does not throw.
    EXPECT_FALSE(Engine::decode<std::optional<FrameFolders>>("null").has_value());
}

TEST(FolderRecords, OnlyFoldersGivesNoFrameNoRequestsAndNoRoom)
{
    const LiveFolders live = Engine::decode<LiveFolders>(R"({"folders":[]})");
    EXPECT_TRUE(live.folders.empty());
    // One part that is present would make the whole condition true, so this single check covers
    // all four.
    EXPECT_FALSE(live.live || live.requests || live.testRoom || live.companyTest);
}

TEST(FolderRecords, OneBadRequestFailsTheWholeAnswer)
{
    // Puts a good request in front of r. A failure then shows that a bad second entry is not
    // skipped in favour of the good first one.
    auto with = [](const QByteArray& r) { return R"({"folders":[],"requests":[)" + request("") + "," + r + "]}"; };
    // The counterpart to the next line: with both word and at the answer decodes, so the failure
    // below comes from the missing at.
    EXPECT_TRUE(decodes<LiveFolders>(with(request(R"(,"answer":{"word":"release","at":"t"})"))));
    EXPECT_FALSE(decodes<LiveFolders>(with(request(R"(,"answer":{"word":"release"})"))));
    // Written out in full because request() puts in a stage each time, and the stage is what this
    // one lacks.
    EXPECT_FALSE(decodes<LiveFolders>(with(R"({"branch":"b2","commit":"c","folder":"/f","title":"t","company":"a","askedAt":"t"})")));
    // Inside a request, testRoom needs a version and an at. The testRoom beside the folders is a
    // different record, with a room and an address.
    EXPECT_FALSE(decodes<LiveFolders>(with(request(R"(,"testRoom":{"version":"1"})"))));
    EXPECT_FALSE(decodes<LiveFolders>(with(request(R"(,"ended":{"how":"released","version":"1"})"))));
    EXPECT_FALSE(decodes<LiveFolders>(R"({"folders":[],"live":{"company":"acme"}})"));
    EXPECT_FALSE(decodes<LiveFolders>(R"({"folders":[],"testRoom":{"address":"x"}})"));

    const LiveFolders full = Engine::decode<LiveFolders>(
        R"({"folders":[],"live":{"company":"acme","version":"1.2","commit":"abc","fresh":true},)"
        R"("testRoom":{"room":"blue","address":"https://blue.example"},"companyTest":true,"requests":[)" +
        request(R"(,"testRoom":{"version":"1.2","at":"t"},"ended":{"how":"released","version":"1.2","at":"t2"})") +
        "]}");
    // Checks all three before they are dereferenced below.
    ASSERT_TRUE(full.live && full.testRoom && full.requests);
    EXPECT_EQ(full.live->version, "1.2");
    EXPECT_TRUE(full.live->fresh);
    EXPECT_EQ(full.testRoom->room, "blue");
    ASSERT_EQ(full.requests->size(), 1u);
    EXPECT_EQ(full.requests->at(0).ended->how, "released");
    // Comparing a request with itself runs its equality through the nested testRoom and ended
    // records.
    EXPECT_EQ(full.requests->at(0), full.requests->at(0));
}

TEST(HelpAndLog, NullLogIsNoLogButNullLinesFail)
{
    EXPECT_FALSE(Engine::decode<std::optional<LogLines>>("null").has_value());
    // The optional covers the answer as a whole and not its fields. Here the object is present, so
    // its lines must be a real list.
    EXPECT_FALSE(decodes<std::optional<LogLines>>(R"({"lines":null})"));
    EXPECT_FALSE(decodes<LogLines>("null"));
    const HelpAnswer help = Engine::decode<HelpAnswer>(R"({"file":"/h/brief.md","brief":"Fix the header."})");
    EXPECT_EQ(help.brief, "Fix the header.");
    EXPECT_FALSE(decodes<HelpAnswer>(R"({"file":"/h/brief.md"})"));
}

TEST(SetupRecords, ChecksStepsAndActions)
{
    // The text "yes" is not converted to a boolean, and one bad check fails the list even under an
    // optional.
    EXPECT_FALSE(decodes<std::optional<std::vector<SetupCheck>>>(
        R"([{"id":"git","label":"Git","ok":"yes","detail":"d"}])"));
    EXPECT_FALSE(Engine::decode<std::optional<std::vector<SetupCheck>>>("null").has_value());
    const auto checks = Engine::decode<std::optional<std::vector<SetupCheck>>>(
        R"([{"id":"git","label":"Git","ok":false,"detail":"Missing","fix":"install-git"}])");
    ASSERT_TRUE(checks && checks->size() == 1);
    EXPECT_EQ(checks->at(0).identity(), "git");
    EXPECT_EQ(checks->at(0).fix, "install-git");

    // The two actions differ on purpose: the one in steps has just a surface, the one in next also
    // has args and a location. This shows that args may be left out.
    const CompanySetupResult result = Engine::decode<CompanySetupResult>(
        R"({"company":"acme","dir":"/c/acme","prepared":false,"localReady":false,)"
        R"("steps":[{"id":"s1","label":"Install","state":"done","kind":"k","detail":"d",)"
        R"("action":{"surface":"command"}}],)"
        R"("next":{"id":"s2","label":"Data","state":"todo","kind":"k","detail":"Waiting for the data.",)"
        R"("action":{"surface":"command","args":["log","acme"],"location":"here"}}})");
    ASSERT_EQ(result.steps.size(), 1u);
    ASSERT_TRUE(result.steps[0].action.has_value());
    EXPECT_FALSE(result.steps[0].action->args.has_value());
    ASSERT_TRUE(result.next && result.next->action);
    EXPECT_EQ(result.next->detail, "Waiting for the data.");
    EXPECT_EQ(result.next->action->args, (std::vector<QString>{"log", "acme"}));
    // With neither steps nor next the answer fails, although the four fields it does have are well
    // formed.
    EXPECT_FALSE(decodes<CompanySetupResult>(R"({"company":"acme","dir":"/c","prepared":true,"localReady":true})"));

    EXPECT_EQ(Engine::decode<ClonedFolder>(R"({"dir":"/c/new"})").dir, "/c/new");
}
