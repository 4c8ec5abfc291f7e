/*
 * Tests a sheet that explains one engine command, runs it at the press of a button and reports its
 * steps and its end. The tests script the fake engine first, press the button, then wait on the
 * sheet's StreamRun for a step or a verdict. A reply that pauses at a named gate holds the run
 * open, which gives a steady moment to look at the sheet before the release. The last test
 * destroys the sheet at such a moment and follows the run alone.
 */
#include "SheetsTestKit.h"

#include "NoteBox.h"
#include "RunSheet.h"
#include "RunSteps.h"
#include "StepLine.h"

#include <QPointer>

using namespace SheetsTestKit;

namespace {

// Serves both as the command given to the sheet and as the key of the scripted reply, so that the
// sheet's run meets that reply.
const QStringList backWords{"revert-live", "acme", "--lose-data-since-update"};

class RunSheetTest : public SheetTest {
protected:
    int closes = 0;
    int agents = 0;

    std::unique_ptr<RunSheet> sheet(std::optional<QString> note = std::nullopt, bool withAgent = false)
    {
        // Stays empty unless asked for. An empty function tells the sheet that there is no coding
        // agent to hand over to.
        std::function<void()> agent;
        if (withAgent)
            agent = [this] { ++agents; };
        auto s = std::make_unique<RunSheet>("Take back the last publish", "Live returns to its code.", note,
                                            "Take it back", backWords, [this] { ++closes; }, agent);
        s->show();
        return s;
    }

    // Both halves are needed: that nothing is running would not tell an ended run from one that
    // has not begun.
    bool ended(const RunSheet& s) { return waitFor([&] { return !s.run().running() && s.run().done().has_value(); }); }
};

} // namespace

TEST_F(RunSheetTest, ButtonsBeforeDuringAndAfterARunThatRunsOnce)
{
    // The step id "check" comes twice, first running and then done. One row has to be updated, so
    // a single row with the later text is expected at the end.
    engine.on(backWords, FakeEngine::Reply()
                             .line(step("check", "running", "Checks on this computer"))
                             .waitFor("go")
                             .line(step("check", "done", "Checks passed"))
                             .line(result(true)));
    auto s = sheet(QString("Live keeps its data until the publish."));
    // The sheet has been shown by now, but nothing has run: only the button press may start the
    // command.
    EXPECT_EQ(buttons(*s), QStringList({"Cancel", "Take it back"}));
    EXPECT_TRUE(s->findChild<NoteBox*>()->isVisibleTo(s.get()));

    button(*s, "Take it back")->click();
    EXPECT_EQ(buttons(*s), QStringList({"Stop"}));
    ASSERT_TRUE(waitFor([&] { return !s->run().steps().empty(); }));
    // The note goes with the first step.
    EXPECT_FALSE(s->findChild<NoteBox*>()->isVisibleTo(s.get()));
    EXPECT_EQ(buttons(*s), QStringList({"Stop"}));

    engine.release("go");
    ASSERT_TRUE(ended(*s));
    EXPECT_EQ(buttons(*s), QStringList({"Done"}));
    const std::vector<StepLine*> rows = s->findChild<RunSteps*>()->rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->line(), "Checks passed");
    // Counts the calls after the end, so a run started a second time would show up here.
    EXPECT_EQ(engine.callsOf(backWords).size(), 1u);

    button(*s, "Done")->click();
    EXPECT_EQ(closes, 1);
}

TEST_F(RunSheetTest, StopEndsWithTheFallbackReasonInRedAndDone)
{
    // This gate is not released in the test, so the run can end only through Stop.
    engine.on(backWords, FakeEngine::Reply().line(step("check", "running", "Checks")).waitFor("never"));
    auto s = sheet();
    button(*s, "Take it back")->click();
    ASSERT_TRUE(waitFor([&] { return !s->run().steps().empty(); }));
    button(*s, "Stop")->click();
    ASSERT_TRUE(ended(*s));
    // A stopped run has no result line, so it gets the same reason as an engine that ended without
    // an answer.
    const SheetText* reason = shownText(*s, StreamRun::noAnswerReason);
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->ink(), Ink::red);
    EXPECT_EQ(buttons(*s), QStringList({"Done"}));
    EXPECT_EQ(engine.callsOf(backWords).size(), 1u);
}

TEST_F(RunSheetTest, AnUnknownCommandIsNotAvailableYetInTheSecondaryColour)
{
    // Only status gets a reply. The command that the sheet runs has none, which plays an engine
    // that does not know it.
    engine.on({"status"}, FakeEngine::Reply::json(StatusFixture::status({})));
    auto s = sheet();
    button(*s, "Take it back")->click();
    ASSERT_TRUE(ended(*s));
    const SheetText* reason = shownText(*s, "Not available yet.");
    ASSERT_TRUE(reason);
    // Not red: a command the engine lacks is told apart from a run that failed.
    EXPECT_EQ(reason->ink(), Ink::secondary);
    EXPECT_EQ(buttons(*s), QStringList({"Done"}));
}

TEST_F(RunSheetTest, ClashesListEightNamesThenHowManyMore)
{
    struct Case {
        int names;
        int listed;
        QString tail;
    };
    // Eight names fit exactly and need no tail; 9 leave 9 - 8 = 1 and 20 leave 20 - 8 = 12.
    const Case cases[] = {{8, 8, ""}, {9, 8, "and 1 more"}, {20, 8, "and 12 more"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        QJsonArray names;
        for (int i = 0; i < c.names; ++i)
            names.append(QString("processes/clash-%1.json").arg(i));
        // Replaces the first name instead of adding one, so the number of names stays as the case
        // says and clash-1 is still the second.
        names.replace(0, "processes/a-very-long-folder-name/with-a-deeper-folder/and-an-even-longer-file-name-here.json");
        engine.on(backWords, FakeEngine::Reply::json(result(false, {{"reason", "Both sides changed them."},
                                                                     {"clashes", names}})));
        auto s = sheet();
        // The width decides how much of the long name fits, so the sheet is given its preferred
        // size before the names arrive.
        s->resize(s->sizeHint());
        button(*s, "Take it back")->click();
        ASSERT_TRUE(ended(*s));
        std::vector<SheetLine*> lines;
        for (SheetLine* l : s->findChildren<SheetLine*>())
            if (l->isVisibleTo(s.get()))
                lines.push_back(l);
        // An assert, as the checks below read the first two lines by index.
        ASSERT_EQ(int(lines.size()), c.listed);
        EXPECT_EQ(lines[1]->text(), "processes/clash-1.json");
        // A long name stays on one line, shortened in the middle.
        const QString shown = lines[0]->shownText();
        EXPECT_TRUE(shown.startsWith("processes/")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(".json")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        const SheetText* tail = c.tail.isEmpty() ? nullptr : shownText(*s, c.tail);
        if (c.tail.isEmpty()) {
            // Looks for any text starting with "and ", so that a line such as "and 0 more" would
            // be caught whatever its number.
            for (const SheetText* t : shownTexts(*s))
                EXPECT_FALSE(t->text().startsWith("and ")) << t->text().toStdString();
        } else {
            ASSERT_TRUE(tail);
            EXPECT_EQ(tail->ink(), Ink::tertiary);
        }
        EXPECT_TRUE(shownText(*s, "Both sides changed them."));
    }
}

TEST_F(RunSheetTest, ACodingAgentAskHandsOffOnlyWhereTheRouterGaveTheAgent)
{
    // A run that succeeded but needs a follow-up. Both sheets get this same reply, so the
    // difference in buttons comes from the callback alone.
    engine.on(backWords, FakeEngine::Reply::json(result(true, {{"needs", "coding-agent"}})));
    auto withAgent = sheet(std::nullopt, true);
    button(*withAgent, "Take it back")->click();
    ASSERT_TRUE(ended(*withAgent));
    EXPECT_EQ(buttons(*withAgent), QStringList({"Close", "Open in the coding agent"}));
    button(*withAgent, "Open in the coding agent")->click();
    // One click does both: it hands over to the agent and closes the sheet.
    EXPECT_EQ(agents, 1);
    EXPECT_EQ(closes, 1);

    auto without = sheet();
    button(*without, "Take it back")->click();
    ASSERT_TRUE(ended(*without));
    EXPECT_EQ(buttons(*without), QStringList({"Done"}));
}

TEST_F(RunSheetTest, EscapeClosesOnlyBeforeTheRun)
{
    engine.on(backWords, FakeEngine::Reply().line(step("check", "running", "Checks")).waitFor("go").line(result(true)));
    auto s = sheet();
    s->activateWindow();
    // The key is sent only once the window is active, so that a sheet staying open cannot be put
    // down to missing focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    button(*s, "Take it back")->click();
    ASSERT_TRUE(waitFor([&] { return !s->run().steps().empty(); }));
    QTest::keyClick(s.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 0);
    engine.release("go");
    ASSERT_TRUE(ended(*s));
    // The run is over, but Escape still closes nothing: the result has to be dismissed with its
    // button.
    QTest::keyClick(s.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 0);

    // A sheet that has not run shows that Escape does work, without which the two zeros above
    // would prove little.
    auto fresh = sheet();
    fresh->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fresh.get()));
    QTest::keyClick(fresh.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
}

TEST_F(RunSheetTest, ClosingASheetMidRunLeavesTheRunToEndAndDropsItsAnswers)
{
    engine.on(backWords, FakeEngine::Reply()
                             .line(step("check", "running", "Checks"))
                             .waitFor("go")
                             .line(step("check", "done", "Checks passed"))
                             .line(step("live", "done", "Live went back"))
                             .line(result(true)));
    auto s = sheet();
    button(*s, "Take it back")->click();
    ASSERT_TRUE(waitFor([&] { return !s->run().steps().empty(); }));
    // A QPointer turns null when its object is deleted, so the test can watch the run's whole life
    // without owning it.
    const QPointer<StreamRun> run(&s->run());
    std::optional<bool> done;
    // The context of the connection. It is declared after done and so destroyed before it, which
    // ends the connection before the lambda could write to a local that is gone.
    QObject guard;
    QObject::connect(run, &StreamRun::changed, &guard, [&] { done = run->done(); });
    s.reset();
    // The run lives on without its sheet and ends by itself, not stopped.
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->running());
    engine.release("go");
    // Waits until the run has been deleted, not just stopped. done then holds the last value
    // signalled, and true means that the result line was still read after the sheet had gone.
    ASSERT_TRUE(waitFor([&] { return !run; }));
    EXPECT_EQ(done, true);
    EXPECT_EQ(closes, 0);
}
