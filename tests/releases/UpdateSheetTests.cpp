/*
 * Checks the sheet that updates a company to a new version: how engine steps fold into stages,
 * what the sheet says before a run, when Stop is available, and what Later does. The fold test
 * needs no store; the others open one first and build the sheet on the company they get from it. A
 * run is held at named points of its scripted reply, so the sheet can be looked at between steps.
 */
#include "SheetsTestKit.h"

#include "NoteBox.h"
#include "UpdateSheet6.h"

using namespace SheetsTestKit;

namespace {

const QStringList updateWords{"update-live", "acme", "1.5.0"};

// Builds reported steps with an empty line, since folding looks at ids and states only.
std::vector<StreamRun::Step> steps(std::initializer_list<std::pair<const char*, const char*>> list)
{
    std::vector<StreamRun::Step> out;
    for (const auto& [id, state] : list)
        out.push_back({id, state, QString()});
    return out;
}

class UpdateSheetTest : public SheetTest {
protected:
    int closes = 0;

    std::unique_ptr<UpdateSheet6> sheet(const Company& company)
    {
        // The sheet's callback counts in this fixture, so a case can check that the sheet asked to
        // be closed. The sheet must not outlive the fixture.
        auto s = std::make_unique<UpdateSheet6>(*store, store->facts(company), version("1.5.0"), [this] { ++closes; });
        s->show();
        return s;
    }

    // Makes 1.5.0 an offered update over 1.4.0 in the store. The sheet does not need this to open,
    // but the case that puts the version off does.
    void offer(const Company& company)
    {
        VersionChoices choices;
        choices.live = "1.4.0";
        choices.choices = {version("1.5.0")};
        store->choices.put(company.id, choices);
    }
};

} // namespace

TEST(UpdateSheetFold, StagesFoldTheirStepsRedThenRunningThenDone)
{
    const QStringList first{"check", "commit"};
    struct Case {
        const char* name;
        std::vector<StreamRun::Step> steps;
        std::optional<QString> state;
    };
    // Red beats running, and running beats done. Check done with commit not reported is running,
    // because a stage needs all its steps reported; with commit skipped or waiting it is done.
    // "Done" and "RED" match no known word, so that stage counts as running. No state at all means
    // none of the stage's own steps was reported.
    const std::vector<Case> cases = {
        {"nothing reported", {}, std::nullopt},
        {"other stages only", steps({{"trial", "done"}}), std::nullopt},
        {"one done, one missing", steps({{"check", "done"}}), "running"},
        {"done and skipped", steps({{"check", "done"}, {"commit", "skipped"}}), "done"},
        {"done and waiting", steps({{"check", "done"}, {"commit", "waiting"}}), "done"},
        {"only waiting", steps({{"check", "waiting"}}), "running"},
        {"running beats done", steps({{"check", "done"}, {"commit", "running"}}), "running"},
        {"red beats running", steps({{"check", "running"}, {"commit", "red"}}), "red"},
        {"words are exact", steps({{"check", "Done"}, {"commit", "RED"}}), "running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateSheet6::fold(c.steps, first), c.state);
    }
}

TEST_F(UpdateSheetTest, BeforeTheUpdateStagesAreNumberedTitlesAndTheNotesSay)
{
    const Company* acme = openStore();
    ASSERT_TRUE(acme);
    auto plain = sheet(*acme);
    EXPECT_EQ(plain->card()->title(), "Update Acme to 1.5.0");
    EXPECT_EQ(plain->stageLine(0), "Checks on this computer");
    EXPECT_EQ(plain->stageLine(1), "Install 1.5.0 next to the running version, with your checks");
    EXPECT_EQ(plain->stageLine(3), "This computer follows");
    for (const auto& stage : UpdateSheet6::rows())
        EXPECT_EQ(plain->state(stage.steps), std::nullopt);
    QStringList notes;
    // Counts only notes that would show, as the sheet may hold hidden ones as well.
    for (const NoteBox* n : plain->findChildren<NoteBox*>())
        if (n->isVisibleTo(plain.get()))
            notes << n->shownText();
    EXPECT_EQ(notes, QStringList({"After the update, the way back to 1.4.0 is in the More menu."}));
    EXPECT_EQ(buttons(*plain), QStringList({"Later", "Update"}));

    ChangeSide built = side(2, {group("menu", "Menu", {"menu/a.json"})});
    // Stored before the second sheet is built, so that sheet finds the work from the start. The
    // note's number is the 2 given to side(), while the group lists a single path.
    store->changes.put(QStringLiteral("acme"), ChangesState::value(ChangesAnswer{"ahead", built, {}, {}, {}}));
    auto withWork = sheet(*acme);
    notes.clear();
    for (const NoteBox* n : withWork->findChildren<NoteBox*>())
        if (n->isVisibleTo(withWork.get()))
            notes << n->shownText();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0], "The 2 processes built here stay on this computer. The update is joined with them here; only "
                        "the update goes to Live. Publish them before or after, as you like.");
}

TEST_F(UpdateSheetTest, StopTurnsOffWithTheFirstTrialStepAndARedStageShowsItsLine)
{
    const Company* acme = openStore();
    ASSERT_TRUE(acme);
    // The reply stops at "a" and "b", so each state of the sheet stays put until the case has
    // looked at it.
    engine.on(updateWords, FakeEngine::Reply()
                               .line(step("check", "done", "Checks passed"))
                               .waitFor("a")
                               .line(step("trial", "waiting", ""))
                               .waitFor("b")
                               .line(step("trial", "red", "1.5.0 failed its checks"))
                               .line(result(false, {{"reason", "The update stopped."}})));
    auto s = sheet(*acme);
    button(*s, "Update")->click();
    ASSERT_TRUE(waitFor([&] { return s->run().steps().size() == 1; }));
    EXPECT_EQ(buttons(*s), QStringList({"Stop"}));
    EXPECT_TRUE(button(*s, "Stop")->isEnabled());
    // Check is done, but commit has not been reported, so their stage is still running.
    EXPECT_EQ(s->state({"check", "commit"}), "running");
    EXPECT_EQ(s->stageLine(0), "Checks passed");

    engine.release("a");
    ASSERT_TRUE(waitFor([&] { return s->run().steps().size() == 2; }));
    // The trial step is only waiting, yet Stop is already off: its being reported is what counts,
    // not that it has begun.
    EXPECT_FALSE(button(*s, "Stop")->isEnabled());
    // An empty line leaves the stage's title.
    EXPECT_EQ(s->stageLine(1), "Install 1.5.0 next to the running version, with your checks");

    engine.release("b");
    // Waits for both the result and the end of the run, because the buttons are compared
    // afterwards and must have settled.
    ASSERT_TRUE(waitFor([&] { return s->run().done().has_value() && !s->run().running(); }));
    EXPECT_EQ(s->state({"trial"}), "red");
    const SheetText* red = shownText(*s, "1.5.0 failed its checks");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->ink(), Ink::red);
    // The update ended before any step of this stage was reported, so it has no state instead of a
    // red one.
    EXPECT_EQ(s->state({"live"}), std::nullopt);
    EXPECT_TRUE(shownText(*s, "The update stopped."));
    EXPECT_EQ(buttons(*s), QStringList({"Done"}));
}

TEST_F(UpdateSheetTest, LaterPutsTheVersionOffAndCloses)
{
    const Company* acme = openStore();
    ASSERT_TRUE(acme);
    offer(*acme);
    // Makes sure the update is on offer beforehand; otherwise its absence after Later would prove
    // nothing.
    ASSERT_TRUE(store->facts(*acme).update());
    auto s = sheet(*acme);
    button(*s, "Later")->click();
    EXPECT_EQ(closes, 1);
    // The company is looked up again and its facts are built anew, so the answer comes from what
    // Later left in the store.
    EXPECT_FALSE(store->facts(*store->listedCompany("acme")).update());
    EXPECT_TRUE(engine.callsOf(updateWords).empty());
}
