/*
 * Runs the store against a scripted engine and fake desktop services, and checks where an address,
 * a help brief or a support file ends up. The tests script the engine's replies, call start(), act
 * on the store and then read what the fakes recorded. A help request first fetches the brief from
 * the engine. Claude then gets it in a link, or on the clipboard while the engine opens the agent;
 * Codex gets it on the clipboard and opens in its app or in a terminal. The fakes are reached
 * through global pointers, so they are registered before the store acts and removed afterwards.
 */
#include "StoreTestKit.h"

#include "CodingAgentApps.h"
#include "FakeApps.h"
#include "FakeClipboard.h"
#include "FakeOpener.h"
#include "FakeReveal.h"
#include "FakeSchemeHandlers.h"
#include "FakeTerminal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace StoreTestKit;

namespace {

const QStringList statusWords{"status"};
// handToAgent and showSupportFile are called without a version and still have to arrive at these
// words, 1.4.0 included; getHelp is given the version as an argument.
const QStringList helpWords{"help", "acme", "--version", "1.4.0"};
const QStringList openClaudeWords{"open", "acme", "claude", "--hand-back"};

const QString terminalHelpNote = "Your coding agent opens in Terminal for Acme. The brief is on the clipboard: paste "
                                 "it there. Without a coding agent, choose Show support file under More.";

FakeEngine::Reply helpReply(const QString& brief, const QString& file = "/tmp/support.txt")
{
    return FakeEngine::Reply::json(QJsonObject{{"file", file}, {"brief", brief}});
}

// Without a url the key is left out altogether rather than set to null, so the answer is a bare
// "ok" that names nothing to open.
FakeEngine::Reply openReply(std::optional<QString> url)
{
    QJsonObject answer{{"ok", true}};
    if (url)
        answer["url"] = *url;
    return FakeEngine::Reply::json(answer);
}

} // namespace

// Every desktop service the store uses is a fake here; nothing on the test machine opens.
class Opening : public StoreTest {
protected:
    // GoogleTest builds a new fixture for each test, so the counts and lists in these fakes start
    // empty and the size checks below are absolute.
    FakeOpener opener;
    FakeApps apps;
    FakeSchemeHandlers schemes;
    FakeClipboard clipboard;
    FakeReveal reveal;
    FakeTerminal terminal;
    QTemporaryDir home;
    // SetUp copies this into the status reply. A test that edits it later changes what acme()
    // returns, not what the engine reports.
    QJsonObject acmeJson = StatusFixture::company("acme", "problem");

    void SetUp() override
    {
        DesktopOpener::setCurrent(&opener);
        DesktopApps::setCurrent(&apps);
        SchemeHandlers::setCurrent(&schemes);
        Clipboard::setCurrent(&clipboard);
        FileReveal::setCurrent(&reveal);
        TerminalRunner::setCurrent(&terminal);
        // QSettings outlives the process, so a choice left by an earlier run would hide the
        // default that applies when the key is absent.
        QSettings().remove("codingAgent");
        engine.on(statusWords, statusReply({acmeJson}));
    }

    void TearDown() override
    {
        // The base teardown runs while the fakes are still registered, so whatever the store does
        // until then meets a fake and not the desktop.
        StoreTest::TearDown();
        DesktopOpener::setCurrent(nullptr);
        DesktopApps::setCurrent(nullptr);
        SchemeHandlers::setCurrent(nullptr);
        Clipboard::setCurrent(nullptr);
        FileReveal::setCurrent(nullptr);
        TerminalRunner::setCurrent(nullptr);
        QSettings().remove("codingAgent");
    }

    // Parsed anew on each call, so a change to acmeJson shows in the next Company but not in one
    // already taken.
    Company acme() const { return Json::read<Company>(acmeJson); }

    // The company lives in a folder of its own whose name a shell would split or unquote.
    QString companyFolder()
    {
        const QString dir = home.path() + "/it's my company";
        QDir().mkpath(dir);
        // Call this before acme(), because the folder travels in the Company handed to the store.
        acmeJson["dir"] = dir;
        return dir;
    }
};

TEST_F(Opening, TheAgentLinkCarriesTheBriefAndFolderAsExactlyTwoEncodedValues)
{
    // The brief holds the characters that would break a query if left raw: "&" starts a new pair,
    // "=" a new value, and the accented letters need UTF-8 escapes. The folder below has a space,
    // "&" and "=" as well.
    const QString brief = "Fix the sign-in & the reset = both, café façade ~ ok";
    acmeJson["dir"] = "/home/user/My Company & Co=1";
    // A registered handler for the scheme is what lets the store try the link at all.
    schemes.handlers["claude"] = "claude.desktop";
    engine.on(helpWords, helpReply(brief));
    start();

    const bool viaLink = awaitTask(store->handToAgent(acme()));
    EXPECT_TRUE(viaLink);
    ASSERT_EQ(opener.opened.size(), 1);
    const QUrl link = opener.opened.front();
    EXPECT_EQ(link.scheme(), "claude");
    EXPECT_EQ(link.host() + link.path(), "code/new");

    const QString query = link.query(QUrl::FullyEncoded);
    // The split is done on the encoded text: one raw "&" from the brief or the folder would give
    // three or more parts instead of two.
    const QStringList pairs = query.split('&');
    ASSERT_EQ(pairs.size(), 2) << query.toStdString();
    EXPECT_EQ(pairs[0].section('=', 0, 0), "q");
    EXPECT_EQ(pairs[1].section('=', 0, 0), "folder");
    // "%" is allowed for the escapes, but "+" is not: QUrlQuery does not turn a plus back into a
    // space, so spaces have to be written as %20.
    const QRegularExpression unreserved("^[A-Za-z0-9._~%-]*$");
    for (const QString& pair : pairs) {
        EXPECT_EQ(pair.count('='), 1) << pair.toStdString();
        EXPECT_TRUE(unreserved.match(pair.section('=', 1)).hasMatch()) << pair.toStdString();
    }
    const QUrlQuery values(link);
    EXPECT_EQ(values.queryItemValue("q", QUrl::FullyDecoded), brief);
    EXPECT_EQ(values.queryItemValue("folder", QUrl::FullyDecoded), "/home/user/My Company & Co=1");

    // The link already carries the brief, so the clipboard keeps what the user had there and the
    // engine is not asked to open the agent.
    EXPECT_EQ(clipboard.puts, 0);
    EXPECT_FALSE(store->message());
    EXPECT_EQ(calls(openClaudeWords), 0);
}

TEST_F(Opening, WithoutAWorkingAgentLinkTheBriefGoesOnTheClipboardAndTheAgentOpensThroughTheEngine)
{
    struct Case {
        const char* name;
        bool handler;
        bool opens;
    };
    const std::vector<Case> cases{
        {"no application for the scheme", false, true},
        {"the desktop refuses the link", true, false},
    };
    // The replies serve both cases, so the engine's call count goes on from the first case to the
    // second.
    engine.on(helpWords, helpReply("Look at the studio."));
    engine.on(openClaudeWords, openReply(QString("claude://code/new?q=x")));
    start();
    int expectedOpens = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        schemes.handlers.clear();
        if (c.handler)
            schemes.handlers["claude"] = "claude.desktop";
        // This answer also holds for the address the engine returns later. The fake records an
        // address even when it refuses it, which is why the checks below can count attempts.
        opener.answer = c.opens;
        opener.opened.clear();
        // Both cases end with the same note and the same clipboard text, so leftovers from the
        // first would let the second pass without doing anything.
        store->message = std::nullopt;
        clipboard.text.clear();

        const bool viaLink = awaitTask(store->getHelp(acme(), "1.4.0"));
        EXPECT_FALSE(viaLink);
        EXPECT_EQ(clipboard.text, "Look at the studio.");
        ASSERT_TRUE(store->message());
        EXPECT_EQ(*store->message(), terminalHelpNote);
        ++expectedOpens;
        // Counts are cumulative, 1 after the first case and 2 after the second. The opener's list
        // is cleared per case: with a handler it gets the refused link and then the engine's
        // address, 2 entries; without one just the address, 1 entry.
        ASSERT_TRUE(engine.waitForCalls(openClaudeWords, expectedOpens));
        // What the engine names for the agent opens in the agent's own scheme.
        ASSERT_TRUE(waitFor([&] { return opener.opened.size() == (c.handler ? 2 : 1); }));
        EXPECT_EQ(opener.opened.back(), QUrl("claude://code/new?q=x"));
    }
}

TEST_F(Opening, AHelpFailureSaysWhyAndHandsNothingOver)
{
    engine.on(helpWords, FakeEngine::Reply::error("The log could not be read."));
    start();
    // The brief is fetched before the ways of the two agents part, so a failure has to stop both.
    // The fakes are checked after the loop and so cover both rounds.
    for (const QString& agent : {QString("claude"), QString("codex")}) {
        SCOPED_TRACE(agent.toStdString());
        store->setCodingAgent(agent);
        store->message = std::nullopt;
        const bool viaLink = awaitTask(store->handToAgent(acme()));
        EXPECT_FALSE(viaLink);
        ASSERT_TRUE(store->message());
        EXPECT_EQ(*store->message(), "The log could not be read.");
    }
    EXPECT_EQ(clipboard.puts, 0);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(terminal.runs.isEmpty());
}

TEST_F(Opening, AnAddressFromTheEngineOpensOnlyInASchemeFitForWhatWasAsked)
{
    struct Case {
        QString target;
        QString url;
        bool opens;
    };
    // The rows pair a target with an address. Web targets take http or https with a host, "folder"
    // takes a local file address and "claude" its own scheme. An address that is fine for one
    // target is refused for another, such as a file address for "studio".
    const std::vector<Case> cases{
        {"studio", "https://acme.example/studio", true},
        {"app", "http://localhost:4100/", true},
        {"folder", "file:///home/user/Quorvane/acme", true},
        {"claude", "claude://code/new?folder=%2Fhome", true},
        {"studio", "file:///etc/passwd", false},
        {"studio", "javascript:alert(1)", false},
        {"studio", "claude://code/new?q=x", false},
        {"app", "/home/user/run.sh", false},
        {"test-data", "ssh://host/x", false},
        {"folder", "file://other-host/share", false},
        {"studio", "https://", false},
    };
    std::vector<QJsonObject> companies;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Five rows share the target "studio" but need different answers. A company per row, c0 to
        // c10, keeps each engine command distinct.
        const QString id = QString("c%1").arg(i);
        companies.push_back(StatusFixture::company(id));
        engine.on({"open", id, cases[i].target, "--hand-back"}, openReply(cases[i].url));
    }
    engine.on(statusWords, statusReply(companies));
    start();

    QList<QUrl> expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        store->open(Json::read<Company>(companies[i]), cases[i].target);
        if (cases[i].opens)
            expected << QUrl(cases[i].url);
    }
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(engine.waitForCalls({"open", QString("c%1").arg(i), cases[i].target, "--hand-back"}));
    // The test waits for at least the four expected addresses; a surplus one is left for the
    // comparison below to catch.
    ASSERT_TRUE(waitFor([&] { return opener.opened.size() >= expected.size(); }));
    // The refused ones answered beside the others; give any late one the chance to show.
    QTest::qWait(500);
    QList<QUrl> opened = opener.opened;
    // The opens run side by side and may be answered in any order, so both lists are sorted before
    // they are compared.
    std::sort(opened.begin(), opened.end(), [](const QUrl& a, const QUrl& b) { return a.toString() < b.toString(); });
    std::sort(expected.begin(), expected.end(), [](const QUrl& a, const QUrl& b) { return a.toString() < b.toString(); });
    EXPECT_EQ(opened, expected);
    EXPECT_FALSE(store->message()) << "a refusal is not reported";
}

TEST_F(Opening, OpenAndOpenFrameReturnAtOnceAndReportOnlyEngineFailures)
{
    engine.on({"open", "acme", "studio", "--hand-back"}, FakeEngine::Reply().sleep(100).line(QJsonObject{{"ok", true}}));
    engine.on({"open", "acme", "app", "--hand-back"}, FakeEngine::Reply::error("The app is not running."));
    engine.on({"open-frame", "folder"}, FakeEngine::Reply::json(QJsonObject{{"folder", true}}));
    engine.on({"open-frame", "claude"}, FakeEngine::Reply::error("No sources here."));
    start();

    store->open(acme(), "studio");
    store->openFrame("folder");
    ASSERT_TRUE(engine.waitForCalls({"open-frame", "folder"}));
    ASSERT_TRUE(engine.waitForCalls({"open", "acme", "studio", "--hand-back"}));
    // The studio answer takes 100 ms, so after 400 ms it has been handled and an empty opener
    // means that nothing was opened, not that nothing has come yet.
    QTest::qWait(400);
    EXPECT_TRUE(opener.opened.isEmpty()) << "an answer without an address opens nothing";
    EXPECT_FALSE(store->message());

    store->open(acme(), "app");
    ASSERT_TRUE(waitFor([&] { return store->message().has_value(); }));
    EXPECT_EQ(*store->message(), "The app is not running.");
    // Cleared so that the wait below can end only with the message from the frame command.
    store->message = std::nullopt;
    store->openFrame("claude");
    ASSERT_TRUE(waitFor([&] { return store->message().has_value(); }));
    EXPECT_EQ(*store->message(), "No sources here.");
}

TEST_F(Opening, CodexGetsTheFolderAsItsWorkingFolderAndTheBriefOnTheClipboard)
{
    const QString folder = companyFolder();
    engine.on(helpWords, helpReply("Repair the build."));
    start();
    store->setCodingAgent("codex");

    // Without the Codex app: in the terminal, the folder never part of a command line.
    bool viaLink = awaitTask(store->handToAgent(acme()));
    EXPECT_FALSE(viaLink);
    ASSERT_EQ(terminal.runs.size(), 1);
    EXPECT_EQ(terminal.runs.front().folder, folder);
    // The command is the bare program name; the folder is passed beside it, so its space and
    // apostrophe need no quoting.
    EXPECT_EQ(terminal.runs.front().command, QStringList{"codex"});
    EXPECT_EQ(clipboard.text, "Repair the build.");
    ASSERT_TRUE(store->message());
    EXPECT_EQ(*store->message(), "Codex opens in Terminal for Acme. The brief is on the clipboard: paste it there. "
                                 "Without a coding agent, choose Show support file under More.");

    // With the app installed: the app opens on the folder.
    apps.installed[CodingAgentApps::codexDesktopId()] = "/usr/share/applications/codex.desktop";
    viaLink = awaitTask(store->handToAgent(acme()));
    EXPECT_FALSE(viaLink);
    ASSERT_EQ(apps.launches.size(), 1);
    EXPECT_EQ(apps.launches.front().targets, QList<QUrl>{QUrl::fromLocalFile(folder)});
    // Still the one run from the first half: with the app installed the terminal is not used as
    // well.
    EXPECT_EQ(terminal.runs.size(), 1);
    EXPECT_EQ(*store->message(), "Codex opens in Acme. The brief is on the clipboard: paste it there.");
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(Opening, TheCodingAgentButtonFollowsTheSetting)
{
    const QString folder = companyFolder();
    engine.on(openClaudeWords, openReply(std::nullopt));
    start();

    EXPECT_EQ(store->codingAgent(), "claude") << "absent means claude";
    store->openAgent(acme());
    ASSERT_TRUE(engine.waitForCalls(openClaudeWords));

    // wait() below counts signals that arrive after it begins, so the change has to be announced
    // from the event loop and not only inside setCodingAgent.
    QSignalSpy changed(store.get(), &Store::changed);
    store->setCodingAgent("codex");
    EXPECT_EQ(store->codingAgent(), "codex");
    ASSERT_TRUE(changed.wait(2000)) << "views bound to the setting refresh";
    store->openAgent(acme());
    // Checked without waiting, because the Codex way hands the folder to the terminal before
    // openAgent returns.
    ASSERT_EQ(terminal.runs.size(), 1);
    EXPECT_EQ(terminal.runs.front().folder, folder);

    // Any other word acts as claude.
    store->setCodingAgent("something else");
    store->openAgent(acme());
    // The count includes the claude opening at the start, so 2 means that this press reached the
    // engine too.
    ASSERT_TRUE(engine.waitForCalls(openClaudeWords, 2));
    EXPECT_EQ(terminal.runs.size(), 1);
}

TEST_F(Opening, TheLogKeepsItsLinesWhenAReadFails)
{
    const QStringList logWords{"log", "acme", "--lines", "300"};
    // Three reads in order: two lines, an error and a JSON null. The null counts as a failed read
    // and does not empty the log.
    engine.onCalls(logWords, {FakeEngine::Reply::json(QJsonObject{{"lines", QJsonArray{"one", "two"}}}),
                                 FakeEngine::Reply::error("The log is locked."), FakeEngine::Reply::json(QJsonValue())});
    start();

    awaitTask(store->loadLog(acme()));
    ASSERT_TRUE(store->logs.contains("acme"));
    const std::vector<QString> lines{"one", "two"};
    EXPECT_EQ(*store->logs.entry("acme"), lines);
    awaitTask(store->loadLog(acme()));
    awaitTask(store->loadLog(acme()));
    EXPECT_EQ(*store->logs.entry("acme"), lines);
    EXPECT_FALSE(store->message()) << "log reads report nothing";
    // Without this count the lines would also survive if the second and third reads had never been
    // sent.
    EXPECT_EQ(calls(logWords), 3);
}

TEST_F(Opening, TheSupportFileIsShownInTheFileManager)
{
    const QString file = home.path() + "/support.txt";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    // The first answer names a file that exists, the second is a failure, which has to be told and
    // must not show the earlier file again.
    engine.onCalls(helpWords, {helpReply("brief", file), FakeEngine::Reply::error("No support file.")});
    start();

    awaitTask(store->showSupportFile(acme()));
    EXPECT_EQ(reveal.shown, QStringList{file});
    EXPECT_FALSE(store->message());
    awaitTask(store->showSupportFile(acme()));
    ASSERT_TRUE(store->message());
    EXPECT_EQ(*store->message(), "No support file.");
    EXPECT_EQ(reveal.shown.size(), 1);
}
