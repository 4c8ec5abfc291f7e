/*
 * Tests a Qt sheet that publishes a company's changes, along with the grouped file list inside it.
 * The fixture builds the sheet from hand-made facts, an optional dry-run result and an optional
 * detailed answer, and the tests read back the titles, notes and button labels it shows. A test
 * that runs a command first scripts the fake engine's reply under the command's words, then
 * presses the button or calls load() and waits for the outcome. The dry-run parser and the list's
 * grouping need no sheet: one is a static call, the other a widget built on its own.
 */
#include "SheetsTestKit.h"

#include "NoteBox.h"
#include "PublishChangeList.h"
#include "PublishSheet.h"

#include <QJsonDocument>
#include <QLineEdit>

using namespace SheetsTestKit;

namespace {

// The words of the real publish. The dry run adds a third word, --dry-run, and gets its own
// scripted reply in the loading test.
const QStringList publishWords{"publish-live", "acme"};

// Without a relation the facts carry no changes answer at all, and both sides are ignored. So
// facts() is a company whose changes are not known yet, while facts("ahead", side) is one whose
// answer has come.
CompanyFacts facts(std::optional<QString> relation = std::nullopt, std::optional<ChangeSide> here = std::nullopt,
                   std::optional<ChangeSide> live = std::nullopt)
{
    CompanyFacts f;
    f.company = company();
    if (relation)
        f.changes = ChangesState::value(ChangesAnswer{*relation, here, live, {}, {}});
    return f;
}

// Goes through the real parser instead of filling a StreamLine by hand, so the tests work with the
// fields that engine output would give. The object must be one the parser accepts, since the
// optional is dereferenced unchecked.
StreamLine line(const QJsonObject& o)
{
    return *StreamLine::parse(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

class PublishSheetTest : public SheetTest {
protected:
    // Each counter counts the calls of one callback given to the sheet. The callbacks do nothing
    // else, so the sheet stays as it is after a click and can still be examined.
    int closes = 0;
    int getLives = 0;
    int updates = 0;

    // The callbacks hold this fixture, so the sheet must go before it does; the tests keep it in a
    // local pointer for that reason.
    std::unique_ptr<PublishSheet> sheet(CompanyFacts f, std::optional<StreamLine> dry = std::nullopt,
                                        std::optional<ChangesAnswer> filed = std::nullopt)
    {
        // The constructor takes the detailed answer before the dry run, the reverse of this
        // helper's own parameters.
        auto s = std::make_unique<PublishSheet>(
            std::move(f), [this] { ++closes; }, [this] { ++getLives; }, [this] { ++updates; }, std::move(filed),
            std::move(dry));
        s->show();
        return s;
    }

    // An empty optional means the sheet has no note at all, which is not the same as a note with
    // empty text.
    static std::optional<QString> noteText(const PublishSheet& s)
    {
        const std::optional<NoteBox*> note = s.note();
        return note ? std::optional<QString>((*note)->shownText()) : std::nullopt;
    }
};

} // namespace

// The refusal reason serves as a label here: it tells which of several lines was picked.
TEST(PublishDryRun, TheLastResultLineIsThePreview)
{
    struct Case {
        const char* name;
        QByteArray output;
        std::optional<QString> reason;
    };
    // In the second case the last line is a plan, yet "kept" is expected. What counts is the last
    // line of kind result, not the last line that parses.
    const Case cases[] = {
        {"two results, the later wins",
         "{\"kind\":\"result\",\"ok\":false,\"reason\":\"first\"}\n{\"kind\":\"result\",\"ok\":false,\"reason\":\"second\"}\n",
         "second"},
        {"a garbled line between is skipped",
         "{\"kind\":\"result\",\"ok\":false,\"reason\":\"kept\"}\nnot json at all\n{\"kind\":\"plan\",\"line\":\"x\"}\n", "kept"},
        {"no line feed at the end", "{\"kind\":\"plan\"}\n{\"kind\":\"result\",\"ok\":false,\"reason\":\"last\"}", "last"},
        {"invalid bytes are replaced, not fatal", "\xff\xfe\n{\"kind\":\"result\",\"ok\":false,\"reason\":\"ok\"}\n", "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<StreamLine> dry = PublishSheet::lastResult(c.output);
        // The optional is read in the next statement, so a missing result has to end the test
        // here.
        ASSERT_TRUE(dry);
        EXPECT_EQ(dry->reason, c.reason);
    }
    // A plan line and an empty line hold no result, and neither does empty output. Both give an
    // empty optional rather than a made-up refusal.
    EXPECT_FALSE(PublishSheet::lastResult("{\"kind\":\"plan\"}\n\n"));
    EXPECT_FALSE(PublishSheet::lastResult(""));
}

TEST_F(PublishSheetTest, TitleAndTextCountTheWorkAndNameLive)
{
    // Changes that are not known count as zero, and zero takes the plural in the title, the text
    // and the search field. The list then shows the same line as a search without a hit.
    auto none = sheet(facts());
    EXPECT_EQ(none->card()->title(), "Publish 0 processes to Live");
    EXPECT_EQ(none->card()->text(),
              QString("Everyone in Acme sees them on Live once this is done. 0 files in all, grouped by process."));
    EXPECT_EQ(none->changeList()->shownLines(), QStringList({"No process matches."}));
    EXPECT_EQ(none->changeList()->searchField()->placeholderText(), "Search 0 files");

    auto one = sheet(facts("ahead", side(1, {group("menu", "Menu", {"menu/a.json"})})));
    EXPECT_EQ(one->card()->title(), "Publish 1 process to Live");

    // The detailed answer's side wins over the facts'; without a here side the facts' stays.
    ChangesAnswer filed{"ahead", side(3, {group("a", "A", {"1", "2"}), group("b", "B", {"3"})}), {}, {}, {}};
    auto detailed = sheet(facts("ahead", side(1, {})), std::nullopt, filed);
    EXPECT_EQ(detailed->card()->title(), "Publish 3 processes to Live");
    // The side has no groups, yet the title says 1 process. The number is the side's own process
    // count, the first argument of side(), not the number of groups.
    auto noHere = sheet(facts("ahead", side(1, {})), std::nullopt, ChangesAnswer{"ahead", {}, {}, {}, {}});
    EXPECT_EQ(noHere->card()->title(), "Publish 1 process to Live");
}

// The note and the action button are decided apart. With relation "both" a reason from the dry run
// takes the place of the sentence about the newer Live, while the button stays Get Live's state
// either way.
TEST_F(PublishSheetTest, AtMostOneNoteAndTheButtonsItLeads)
{
    ChangeSide here = side(1, {group("menu", "Menu", {"menu/a.json"})});
    ChangeSide newer = side(2, {});
    CompanyFacts withUpdate = facts("ahead", here);
    withUpdate.choices = VersionChoices{QString("1.4.0"), {version("1.5.0")}};
    // Differs from the facts above only in lacking Live's version. The note names that version, so
    // none is expected without it, even though the update is there. The two asserts make sure that
    // this is really the situation under test.
    CompanyFacts updateNoLive = facts("ahead", here);
    updateNoLive.choices = VersionChoices{std::nullopt, {version("1.5.0")}};
    ASSERT_TRUE(updateNoLive.update());
    ASSERT_FALSE(updateNoLive.liveVersion());

    struct Case {
        const char* name;
        CompanyFacts facts;
        std::optional<StreamLine> dry;
        std::optional<QString> note;
        QStringList buttons;
    };
    const std::vector<Case> cases = {
        {"nothing in the way", facts("ahead", here), std::nullopt, std::nullopt, {"Cancel", "Publish to Live"}},
        {"Live newer", facts("both", here, newer), std::nullopt,
         "Live is newer. Get Live's state first, then publish yours.", {"Cancel", "Get Live's state"}},
        {"the dry run refuses", facts("both", here, newer),
         line(result(false, {{"reason", "Live is busy."}})), "Live is busy.", {"Cancel", "Get Live's state"}},
        {"a refusal without a reason leaves the next note", facts("both", here, newer), line(result(false)),
         "Live is newer. Get Live's state first, then publish yours.", {"Cancel", "Get Live's state"}},
        {"the dry run offers Live's state", facts("ahead", here),
         line(result(false, {{"reason", "Live moved on."}, {"offer", "get-live"}})), "Live moved on.",
         {"Cancel", "Get Live's state"}},
        {"an update pending", withUpdate, std::nullopt,
         "Live stays on Quorvane 1.4.0. The update to 1.5.0 remains offered.", {"Cancel", "Publish to Live"}},
        {"an update without Live's version", updateNoLive, std::nullopt, std::nullopt, {"Cancel", "Publish to Live"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = sheet(c.facts, c.dry);
        EXPECT_EQ(noteText(*s), c.note);
        EXPECT_EQ(buttons(*s), c.buttons);
    }

    // Where the sheet leads with Get Live's state, the click has to reach the owner's callback,
    // once.
    auto s = sheet(facts("both", here, newer));
    button(*s, "Get Live's state")->click();
    EXPECT_EQ(getLives, 1);
}

// An offer puts its action next to Close, and without an offer Done stands alone. The reason is
// shown in red in all four cases, whether the engine gave one or the sheet had to fall back on its
// own.
TEST_F(PublishSheetTest, TheRunsEndsDecideTheButtonsAndNothingFollowsIt)
{
    const ChangeSide here = side(1, {group("menu", "Menu", {"menu/a.json"})});
    struct Case {
        const char* name;
        FakeEngine::Reply reply;
        QStringList buttons;
        QString reason;
    };
    // The last two cases have no reason from the engine. A failed result without one reads "It
    // stopped.", and a run that sent a step but no result line takes the reason from StreamRun.
    const std::vector<Case> cases = {
        {"refused, offering the update",
         FakeEngine::Reply::json(result(false, {{"reason", "Update Live first."}, {"offer", "update-live"}})),
         {"Close", "Update…"}, "Update Live first."},
        {"refused, offering Live's state",
         FakeEngine::Reply::json(result(false, {{"reason", "Live is newer."}, {"offer", "get-live"}})),
         {"Close", "Get Live's state"}, "Live is newer."},
        {"failed without an offer", FakeEngine::Reply::json(result(false)), {"Done"}, "It stopped."},
        {"an end without a result", FakeEngine::Reply().line(step("check", "done", "Checks")), {"Done"},
         StreamRun::noAnswerReason},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same words are scripted anew in each round and before the click, so the run that
        // follows meets this case's reply.
        engine.on(publishWords, c.reply);
        auto s = sheet(facts("ahead", here));
        button(*s, "Publish to Live")->click();
        // The verdict and the end of the run are two separate states, so both are awaited before
        // the buttons are read.
        ASSERT_TRUE(waitFor([&] { return s->run().done().has_value() && !s->run().running(); }));
        EXPECT_EQ(buttons(*s), c.buttons);
        const SheetText* reason = shownText(*s, c.reason);
        ASSERT_TRUE(reason);
        EXPECT_EQ(reason->ink(), Ink::red);
        // Only the first case offers the update, so the counter goes from 0 to 1 once and the
        // fixed 1 holds for the whole loop.
        if (Capsule6* update = button(*s, "Update…")) {
            update->click();
            EXPECT_EQ(updates, 1);
        }
    }
    // Publishing reads nothing afterwards: no status, no changes, no second publish.
    EXPECT_TRUE(engine.callsOf({"status"}).empty());
    EXPECT_TRUE(engine.callsOf({"changes", "acme", "--files"}).empty());
    // The engine's record covers all rounds: four cases, one click each, four publish calls.
    EXPECT_EQ(engine.callsOf(publishWords).size(), cases.size());
}

TEST_F(PublishSheetTest, ADoneRunShowsItsWayBackAndPushNotes)
{
    // The reply pauses at the gate "go" after its first step. Until the release below, the sheet
    // can be examined in the middle of a run, with a step on show and no result yet.
    engine.on(publishWords,
              FakeEngine::Reply()
                  .line(step("check", "done", "Checks"))
                  .waitFor("go")
                  .line(result(true, {{"wayBack", QJsonObject{{"sentence", "Live can take this back until Friday."}}},
                                      {"push", QJsonObject{{"note", "The copy went to your Git provider."}}}})));
    auto s = sheet(facts("ahead", side(1, {group("menu", "Menu", {"menu/a.json"})})));
    button(*s, "Publish to Live")->click();
    // Read right after the click without waiting: the buttons change when the run starts, not when
    // its first line arrives.
    EXPECT_EQ(buttons(*s), QStringList({"Stop"}));
    ASSERT_TRUE(waitFor([&] { return !s->run().steps().empty(); }));
    EXPECT_FALSE(s->note());
    // isVisibleTo asks whether the list would be seen if the sheet were, so the check does not
    // depend on the state of the window itself.
    EXPECT_FALSE(s->changeList()->isVisibleTo(s.get()));
    engine.release("go");
    // done() is an optional, so comparing it with true fails both while there is no verdict and
    // after a failed run.
    ASSERT_TRUE(waitFor([&] { return s->run().done() == true && !s->run().running(); }));
    // findChildren also returns hidden boxes, so only the visible ones are collected. Their order
    // counts too: the way back comes before the push note.
    QStringList notes;
    for (const NoteBox* n : s->findChildren<NoteBox*>())
        if (n->isVisibleTo(s.get()))
            notes << n->shownText();
    EXPECT_EQ(notes, QStringList({"Live can take this back until Friday.", "The copy went to your Git provider."}));
    EXPECT_EQ(buttons(*s), QStringList({"Done"}));
}

TEST_F(PublishSheetTest, LoadingReadsTheFilesThenTheDryRunIntoTheSheet)
{
    // One group is of kind "changed" and one of kind "new"; they must come out as Changed process
    // and New process in the list below.
    QJsonObject here{{"processes", 2},
                     {"files", QJsonArray{"menu/prices.json", "orders/receipt.html"}},
                     {"groups", QJsonArray{QJsonObject{{"code", "menu"}, {"name", "Menu"}, {"kind", "changed"},
                                                       {"files", QJsonArray{"menu/prices.json"}}},
                                           QJsonObject{{"code", "orders"}, {"name", "Orders"}, {"kind", "new"},
                                                       {"files", QJsonArray{"orders/receipt.html"}}}}}};
    engine.on({"changes", "acme", "--files"}, FakeEngine::Reply::json(QJsonObject{{"relation", "ahead"}, {"here", here}}));
    // The commit message starts with a line feed, so its lines are an empty one, "New prices" and
    // "and more". The preview title has to be the first that is not empty. The result line also
    // ends without a line feed, as the last line of real output may.
    engine.on({"publish-live", "acme", "--dry-run"},
              FakeEngine::Reply::bytes("{\"kind\":\"plan\",\"line\":\"x\"}\n{\"kind\":\"result\",\"ok\":true,"
                                       "\"committed\":{\"message\":\"\\nNew prices\\nand more\"}}"));
    // Starts with one process and no file names, so the title and lines checked after load() can
    // only come from the detailed answer.
    auto s = sheet(facts("ahead", side(1, {group("menu", "Menu", {})})));
    EXPECT_EQ(buttons(*s), QStringList({"Cancel", "Publish to Live"}));
    s->load();
    // The preview title comes from the dry run. Once it is there the files must be in place too,
    // because the checks below do not wait again.
    ASSERT_TRUE(waitFor([&] { return s->previewTitle().has_value(); }));
    EXPECT_EQ(s->previewTitle(), QString("New prices"));
    EXPECT_EQ(s->card()->title(), "Publish 2 processes to Live");
    EXPECT_EQ(s->changeList()->shownLines(),
              QStringList({"Menu · Changed process · 1 file", "Orders · New process · 1 file"}));
    // The sheet may go while its reads are out; their answers are then dropped.
    engine.on({"changes", "acme", "--files"}, FakeEngine::Reply().sleep(300).line(QJsonObject{{"relation", "ahead"}}));
    auto gone = sheet(facts());
    gone->load();
    // The count is 2 because the first sheet's load already made one such call. Waiting for the
    // second makes sure the read is out before the sheet is destroyed.
    ASSERT_TRUE(engine.waitForCalls({"changes", "acme", "--files"}, 2));
    gone.reset();
    // The child processes have to be gone first. The event loop then turns for another 50 ms, so
    // that an answer still queued for the destroyed sheet would arrive within this test.
    ASSERT_TRUE(waitFor([] { return EngineProcesses::children() == 0; }));
    QTest::qWait(50);
}

TEST(PublishChangeListGroups, SearchKeepsGroupsByNameOrFileAndOpenRowsFilterAsTyped)
{
    // README.md and notes/readme.md differ in case, so that one search has to find both. The loose
    // files have an empty code, which is also the key that toggles their row further down.
    const ChangeSide here = side(2, {group("billing", "Billing", {"billing/invoice.json", "README.md"}),
                                     group("", "Loose files", {"notes/readme.md"}, "new"),
                                     group("menu", "Menu", {"menu/prices.json"})});
    const auto names = [&](const QString& search) {
        QStringList out;
        for (const ChangeGroup& g : PublishChangeList::groups(here, search))
            out << g.name;
        return out;
    };
    EXPECT_EQ(names(""), QStringList({"Billing", "Loose files", "Menu"}));
    EXPECT_EQ(names("readme"), QStringList({"Billing", "Loose files"}));
    // The tab and the space are trimmed and case is ignored. The hit is the file menu/prices.json;
    // the group's name does not contain the word.
    EXPECT_EQ(names("\tPRICES "), QStringList({"Menu"}));
    EXPECT_EQ(names("zzz"), QStringList());
    EXPECT_TRUE(PublishChangeList::groups(std::nullopt, "").empty());

    PublishChangeList list;
    list.setSide(here);
    list.setSearch("billing ");
    EXPECT_EQ(list.shownLines(), QStringList({"Billing · Changed process · 2 files"}));
    list.toggle("billing");
    // Selected by the trimmed text, the open row filters by the text as typed: no name has
    // "billing " in it, and the names are there, so no count-only line either.
    EXPECT_EQ(list.shownLines(), QStringList({"Billing · Changed process · 2 files"}));
    // Billing is still open, so its row lists only the name that matches and leaves out
    // billing/invoice.json, while its heading keeps the full count of 2. Loose files matches as
    // well but is closed, so only its heading shows.
    list.setSearch("README");
    EXPECT_EQ(list.shownLines(),
              QStringList({"Billing · Changed process · 2 files", "README.md", "Loose files · Outside the processes · 1 file"}));
    list.setSearch("");
    list.toggle("");
    // With the search cleared the lines are Billing, its two files, Loose files and its one file,
    // so the last pair stands at index 3 and 4.
    EXPECT_EQ(list.shownLines().mid(3, 2), QStringList({"Loose files · Outside the processes · 1 file", "notes/readme.md"}));
}

TEST(PublishChangeListGroups, OpenRowsListTwoHundredNamesThenHowManyMore)
{
    std::vector<QString> many;
    for (int i = 0; i < 250; ++i)
        many.push_back(QString("big/file-%1.txt").arg(i));
    // Exactly 200 names, the most an open row lists, to test the edge where nothing is left over.
    std::vector<QString> exact(many.begin(), many.begin() + 200);
    ChangeGroup counted = group("count", "Counted", {});
    // A count without names, as opposed to an empty group: the row has to say that the names are
    // not known.
    counted.files.count = 7;
    ChangeSide here = side(3, {group("big", "Big", many), group("exact", "Exact", exact), counted});
    // Set apart from the groups, which add up to 250 + 200 + 7 = 457. The search field must show
    // the side's own count, with a thousands separator.
    here.files.count = 1204;

    PublishChangeList list;
    list.setSide(here);
    EXPECT_EQ(list.searchField()->placeholderText(), "Search 1,204 files");
    list.toggle("big");
    QStringList lines = list.shownLines();
    // The heading of Big, 200 names, one line for the rest and the two closed headings: 204 lines.
    ASSERT_EQ(lines.size(), 1 + 200 + 1 + 2);
    // Index 0 is the heading, so the 200th name, file-199, stands at 200 and the line for the
    // remaining 250 - 200 = 50 at 201.
    EXPECT_EQ(lines[200], "big/file-199.txt");
    EXPECT_EQ(lines[201], "and 50 more");
    // Big is closed before Exact opens, so the lines are three headings and 200 names. A line for
    // a remainder of 0 would make it 204.
    list.toggle("big");
    list.toggle("exact");
    lines = list.shownLines();
    EXPECT_EQ(lines.size(), 3 + 200);
    EXPECT_FALSE(lines.contains("and 0 more"));
    list.toggle("exact");
    list.toggle("count");
    EXPECT_EQ(list.shownLines().mid(2),
              QStringList({"Counted · Changed process · 7 files", "The engine gave the count only."}));
    // A row stays open while a search hides it and when it comes back.
    list.setSearch("zzz");
    EXPECT_EQ(list.shownLines(), QStringList({"No process matches."}));
    list.setSearch("");
    EXPECT_TRUE(list.shownLines().contains("The engine gave the count only."));
}
