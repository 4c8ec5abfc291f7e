/*
 * Works the company page with clicks, holds and keys, and checks both the commands that reach the
 * scripted engine and the word, line, buttons and links the stage shows. A test scripts its
 * replies, calls open() to build the store and the stage, and then acts. Replies tied to a gate
 * stay back until the test releases it, which makes the states in between visible. Other states
 * are put straight into the store, and the stage has to follow them. The last test compares
 * pictures of the point instead of texts.
 */
#include "StageTestKit.h"

#include "FadingText.h"
#include "Footer.h"
#include "LinkButton.h"
#include "PlainButton.h"
#include "PointSwitch.h"
#include "PointView.h"
#include "CompanyColors.h"

#include <QAbstractButton>


using namespace StageTestKit;

namespace {

const QStringList startWords{"start", "acme"};
const QStringList stopWords{"stop", "acme"};
// Cancelling a start sends the engine the same command as stopping; the tests tell the two apart
// by the word on the stage, "Cancelling" or "Stopping".
const QStringList cancelWords{"stop", "acme"};

QJsonObject acme(const QString& state)
{
    return StatusFixture::company("acme", state);
}

// The call reaches the engine and is counted at once, but its answer comes only after
// engine.release() with the same gate name.
FakeEngine::Reply held(const QString& gate, const QJsonObject& answer)
{
    return FakeEngine::Reply().waitFor(gate).line(answer);
}

} // namespace

using Stage = StageTest;

TEST_F(Stage, AClickOnAStoppedCompanysPointStartsItThroughTheEngineAndTheWordTurnsToStarting)
{
    engine.on(startWords, held("start", acme("starting")));
    open({acme("stopped")});
    EXPECT_EQ(stage->wordText(), "Stopped");
    EXPECT_EQ(stage->lineText(), " ") << "an empty line keeps the height of one line";
    EXPECT_TRUE(stage->actionButtons().empty());
    shots("stopped");

    clickPoint();
    // The start shows before the engine has answered.
    ASSERT_TRUE(wordIs("Starting"));
    ASSERT_TRUE(engine.waitForCalls(startWords));
    // The engine has reported no step yet, so the point starts from none of one.
    EXPECT_EQ(stage->point()->presence().point, PointState::starting(0, 1));

    QJsonObject starting = acme("starting");
    starting["start"] = QJsonObject{{"step", 3}, {"of", 7}, {"line", "Building the studio"}};
    // The new status is in place before the start is released. A status read that follows the
    // answer then finds the company starting; with the old reply it would find it stopped again.
    // The stop and cancel tests below change the status first for the same reason.
    engine.on({"status"}, statusReply({starting}));
    engine.release("start");
    ASSERT_TRUE(waitFor([&] { return stage->lineText() == "Building the studio"; }));
    EXPECT_EQ(stage->wordText(), "Starting");
    // The engine counts the step under way from one, while the point shows the steps before it:
    // step 3 of 7 becomes 3 - 1 = 2 of 7.
    EXPECT_EQ(stage->point()->presence().point, PointState::starting(2, 7));
    EXPECT_EQ(calls(startWords), 1);
    EXPECT_FALSE(store->message());
    shots("starting");
}

TEST_F(Stage, AHoldOnARunningCompanyStopsItAndShowsStoppingUntilTheEngineIsDone)
{
    engine.on(stopWords, held("stop", acme("stopped")));
    open({acme("running")});
    ASSERT_EQ(stage->wordText(), "Running");
    EXPECT_EQ(stage->lineText(), "localhost:4101");
    EXPECT_TRUE(stage->lineMonospaced());
    EXPECT_EQ(titles(), (QStringList{"Coding agent", "Open", "Folder"}));
    shots("running");

    // A short press on a running company opens it instead.
    clickPoint();
    ASSERT_TRUE(engine.waitForCalls({"open", "acme", "studio", "--hand-back"}));
    // Checked before the hold, so that a stop sent by the short press cannot be mistaken for the
    // one the hold sends.
    EXPECT_EQ(calls(stopWords), 0);

    holdPoint();
    ASSERT_TRUE(engine.waitForCalls(stopWords));
    EXPECT_TRUE(wordIs("Stopping"));
    EXPECT_TRUE(stage->actionButtons().empty());
    engine.on({"status"}, statusReply({acme("stopped")}));
    engine.release("stop");
    EXPECT_TRUE(wordIs("Stopped"));
    EXPECT_EQ(calls(stopWords), 1);
    EXPECT_EQ(calls(startWords), 0);
}

TEST_F(Stage, AHoldOnAStartingCompanyCancelsItsStart)
{
    engine.on(cancelWords, held("cancel", acme("stopped")));
    open({acme("starting")});
    ASSERT_EQ(stage->wordText(), "Starting");
    EXPECT_EQ(stage->lineText(), "Starting the app");

    holdPoint();
    ASSERT_TRUE(engine.waitForCalls(cancelWords));
    EXPECT_TRUE(wordIs("Cancelling"));
    // Only the status read can bring the word to "Stopped", so it has to report that before the
    // command is let go.
    engine.on({"status"}, statusReply({acme("stopped")}));
    engine.release("cancel");
    EXPECT_TRUE(wordIs("Stopped"));
}

TEST_F(Stage, AShortPressOnAStartingCompanyShowsHoldToCancelForAboutTwoSecondsAndANewOneRestartsIt)
{
    open({acme("starting")});
    ASSERT_EQ(stage->lineText(), "Starting the app");

    clickPoint();
    ASSERT_TRUE(waitFor([&] { return stage->lineText() == "Hold to cancel"; }, 200)) << "shown at once";
    EXPECT_FALSE(stage->lineMonospaced());
    EXPECT_EQ(calls(startWords), 0) << "a nudge starts nothing";
    EXPECT_EQ(calls(cancelWords), 0) << "and stops nothing";
    shots("hint");

    // Taking the pictures may have used up part of the hint's time, so a fresh click begins the
    // stretch that is measured.
    clickPoint();
    QElapsedTimer sinceNudge;
    sinceNudge.start();
    QTest::qWait(1000);
    // Checked only when this machine kept up with the wait, as a loaded one may not.
    if (sinceNudge.elapsed() < CompanyStage::hintMs - 100) {
        EXPECT_EQ(stage->lineText(), "Hold to cancel");
    }
    // A second nudge gives the hint its full time again.
    clickPoint();
    sinceNudge.restart();
    QTest::qWait(1100);
    // By now 1000 + 1100 = 2100 ms have passed since the click that began the measured stretch. A
    // hint of about two seconds that had kept its first clock would be gone, so seeing it proves
    // the restart. The 100 ms margin skips the check when the waits ran too close to the end of
    // the hint.
    if (sinceNudge.elapsed() < CompanyStage::hintMs - 100) {
        EXPECT_EQ(stage->lineText(), "Hold to cancel") << "2.1 s after the first nudge, 1.1 s after the second";
    }
    // Nothing is clicked any more, so the hint has to run out and give the line back to the
    // company's own text.
    EXPECT_TRUE(waitFor([&] { return stage->lineText() == "Starting the app"; }));
}

TEST_F(Stage, TheSecondClickOfADoubleClickOnAStoppedCompanyIsNoNudge)
{
    engine.on(startWords, held("start", acme("starting")));
    open({acme("stopped")});

    // This machine may be slow between the two clicks; the user's double click is slow too.
    const SlowDoubleClick slow;
    clickPoint();
    ASSERT_TRUE(wordIs("Starting"));
    // Now only a hold acts; this press comes within the double-click interval of the start.
    clickPoint();
    // Something that must not appear cannot be waited for, so this gives a wrong hint a moment to
    // show up.
    QTest::qWait(100);
    EXPECT_NE(stage->lineText(), "Hold to cancel");
    ASSERT_TRUE(engine.waitForCalls(startWords));
    EXPECT_EQ(calls(startWords), 1);
    engine.release("start");
}

TEST_F(Stage, ASelectionChangeTakesTheHintAwayAtOnce)
{
    QJsonObject other = StatusFixture::company("bravo", "stopped");
    open({acme("starting"), other});
    clickPoint();
    ASSERT_EQ(stage->lineText(), "Hold to cancel");
    // What the window does when the selection changes.
    store->selected = QString("bravo");
    // The call carries no company, so the new selection has to be in the store before it is made.
    view->selectionChanged();
    ASSERT_TRUE(wordIs("Stopped"));
    EXPECT_EQ(stage->lineText(), " ");
    QTest::qWait(1800);
    EXPECT_EQ(stage->lineText(), " ") << "the old hint does not come back";
}

TEST_F(Stage, TheLineOpensTheStudioOnlyWhileItIsTheAddress)
{
    open({acme("running")});
    ASSERT_TRUE(stage->lineMonospaced());
    QTest::mouseClick(stage->lineView(), Qt::LeftButton, Qt::NoModifier, stage->lineView()->rect().center());
    ASSERT_TRUE(engine.waitForCalls({"open", "acme", "studio", "--hand-back"}));

    report({acme("starting")});
    ASSERT_TRUE(wordIs("Starting"));
    QTest::mouseClick(stage->lineView(), Qt::LeftButton, Qt::NoModifier, stage->lineView()->rect().center());
    QTest::qWait(300);
    // The count stays at the one call from the first click; the 300 ms gave a second one time to
    // reach the engine.
    EXPECT_EQ(calls({"open", "acme", "studio", "--hand-back"}), 1);
}

TEST_F(Stage, TheRunningRowOpensTheStudioTheFolderAndTheAgentAndReturnIsOpen)
{
    open({acme("running")});
    stage->actionButton("Folder")->click();
    ASSERT_TRUE(engine.waitForCalls({"open", "acme", "folder", "--hand-back"}));
    stage->actionButton("Coding agent")->click();
    ASSERT_TRUE(engine.waitForCalls({"open", "acme", "claude", "--hand-back"}));

    window->activateWindow();
    // The key goes to the window and not to the Open button, so Return has to work without the
    // button being clicked or focused by the test.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(engine.waitForCalls({"open", "acme", "studio", "--hand-back"}));
}

TEST_F(Stage, AFailedStartOffersTryAgainHelpAndTheLog)
{
    QJsonObject failed = acme("problem");
    failed["problem"] = "The studio did not answer.";
    // Trying again also dismisses the old failure, so that command needs a reply too. The test
    // checks that it is sent once, not whether it comes before the start.
    engine.on({"dismiss", "acme"}, FakeEngine::Reply::json(acme("stopped")));
    engine.on(startWords, held("start", acme("starting")));
    open({failed});
    ASSERT_EQ(stage->wordText(), "Could not start");
    EXPECT_EQ(stage->lineText(), "The studio did not answer.");
    EXPECT_EQ(titles(), (QStringList{"Try again", "Get help", "Show log"}));
    EXPECT_TRUE(stage->actionButton("Try again")->isEnabled());
    shots("failed");

    stage->actionButton("Show log")->click();
    ASSERT_TRUE(store->workbench());
    // Showing the log takes two steps: the store is told which page to show, and the callback
    // given to the stage is told which window to open. The test kit records the latter in
    // openedWindows.
    EXPECT_EQ(*store->workbench(), WorkbenchPage::log("acme"));
    EXPECT_EQ(openedWindows, QStringList{"workbench"});

    stage->actionButton("Try again")->click();
    ASSERT_TRUE(engine.waitForCalls(startWords));
    ASSERT_TRUE(wordIs("Starting"));
    // While the company is busy the row, if it came back, could not retry.
    EXPECT_TRUE(store->busy.contains("acme"));
    engine.release("start");
    EXPECT_EQ(calls({"dismiss", "acme"}), 1);
}

TEST_F(Stage, TryAgainWaitsWhileTheCompanyIsBusy)
{
    QJsonObject failed = acme("problem");
    // This command only serves to keep the company busy for as long as the gate is shut. Its
    // answer leaves the company failed, so the row with "Try again" is still there afterwards.
    engine.on({"mode", "acme", "release"}, held("mode", acme("problem")));
    open({failed});
    ASSERT_TRUE(stage->actionButton("Try again")->isEnabled());
    const auto running = store->act("acme", {"mode", "acme", "release"});
    ASSERT_TRUE(waitFor([&] { return !stage->actionButton("Try again")->isEnabled(); }));
    engine.release("mode");
    EXPECT_TRUE(waitFor([&] { return stage->actionButton("Try again")->isEnabled(); }));
}

TEST_F(Stage, AHandOffToTheAgentLeavesANoteWhileTheCompanyHasFailed)
{
    // Registers a program for the link's scheme, so that the hand-off has somewhere to go. The
    // link itself ends up in the fake opener, where it is checked below.
    schemes.handlers["claude"] = "claude.desktop";
    engine.on({"help", "acme", "--version", "1.4.0"},
        FakeEngine::Reply::json(QJsonObject{{"file", "/tmp/support.txt"}, {"brief", "Look at the studio."}}));
    open({acme("problem")});
    EXPECT_EQ(stage->noteText(), "");

    stage->actionButton("Get help")->click();
    ASSERT_TRUE(waitFor([&] { return !stage->noteText().isEmpty(); }));
    EXPECT_EQ(stage->noteText(), "Handed to your coding agent with the log.");
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.front().scheme(), "claude");
    shots("handed");

    // The note goes by itself once the company recovers.
    report({acme("stopped")});
    ASSERT_TRUE(wordIs("Stopped"));
    EXPECT_EQ(stage->noteText(), "");
}

TEST_F(Stage, AHelpThatDoesNotHandOverLeavesNoNote)
{
    engine.on({"help", "acme", "--version", "1.4.0"}, FakeEngine::Reply::error("The log could not be read."));
    open({acme("problem")});
    stage->actionButton("Get help")->click();
    ASSERT_TRUE(waitFor([&] { return store->message().has_value(); }));
    // The message shows that the help failed; the short wait gives a note that came after it the
    // chance to be caught.
    QTest::qWait(50);
    EXPECT_EQ(stage->noteText(), "");
    EXPECT_FALSE(view->handedToAgent());
}

TEST_F(Stage, AChangeBeingTriedOffersTheWayBackExceptWhileATryRuns)
{
    engine.on({"try-change", "acme", "--status"}, FakeEngine::Reply::json(QJsonObject{{"active", true}, {"name", "Blue sign-in"}}));
    open({acme("running")});
    // The test asks for the trial itself, and the name in the engine's answer becomes part of the
    // line.
    awaitTask(store->loadTrial("acme"));
    ASSERT_TRUE(waitFor([&] { return stage->backLink() != nullptr; }));
    EXPECT_EQ(stage->lineText(), "Running with change: Blue sign-in");
    EXPECT_FALSE(stage->lineMonospaced());
    EXPECT_TRUE(stage->backLink()->isEnabled());
    shots("change");

    // Putting the activity into the store stands for a try that is running: no engine command is
    // involved, and the stage has to notice the change by itself.
    store->tryActivities.put(QString("acme"), TryActivity::asking);
    ASSERT_TRUE(waitFor([&] { return !stage->backLink()->isEnabled(); }));
    store->tryActivities.remove(QString("acme"));
    EXPECT_TRUE(waitFor([&] { return stage->backLink()->isEnabled(); }));
}

TEST_F(Stage, AFreshRequestAloneIsALinkInPlaceOfTheRowAndUnderTheRowOtherwise)
{
    QJsonObject device = acme("stopped");
    // For a company with this flag, the access state put into the store below decides the word and
    // the row, though the engine goes on reporting "stopped".
    device["companyDataOnly"] = true;
    open({device});

    // Waiting for an owner: the link is all the row offers.
    store->localAccess.put(QString("acme"), QString("requested"));
    ASSERT_TRUE(wordIs("Waiting"));
    ASSERT_NE(stage->freshRequestLink(), nullptr);
    EXPECT_EQ(stage->freshRequestLink()->text(), "Start a new request");
    EXPECT_TRUE(stage->actionButtons().empty());
    // Kept as a number because the link may be moved or replaced when the row appears.
    const int aloneTop = stage->freshRequestLink()->geometry().top();
    shots("waiting");

    // Confirming in the browser: the button row, and the link under it.
    store->localAccess.put(QString("acme"), QString("awaiting_confirmation"));
    ASSERT_TRUE(wordIs("Needs you"));
    EXPECT_EQ(titles(), QStringList{"Open in browser"});
    ASSERT_NE(stage->freshRequestLink(), nullptr);
    const QRect row = stage->actionButtons().front()->geometry();
    // Two comparisons, as one alone would allow a wrong layout: the link must clear the row's
    // lower edge, and it must also lie lower than when it stood in the row's place.
    EXPECT_GT(stage->freshRequestLink()->geometry().top(), row.bottom());
    EXPECT_GT(stage->freshRequestLink()->geometry().top(), aloneTop);
    shots("confirm");
}

TEST_F(Stage, AClickThatCanNeitherOpenStartNorConnectAsksForLivesStateWhenOffered)
{
    QJsonObject device = acme("stopped");
    device["companyDataOnly"] = true;
    open({device});
    store->localAccess.put(QString("acme"), QString("release-required"));
    ASSERT_TRUE(waitFor([&] { return titles() == QStringList{"Get Live's state"}; }));
    clickPoint();
    ASSERT_TRUE(view->sheet());
    EXPECT_EQ(view->sheet()->id(), "getLive");

    // Clears the sheet the point has opened, so that the check after the button's click cannot
    // pass on the old one.
    view->setSheet(std::nullopt);
    stage->actionButton("Get Live's state")->click();
    ASSERT_TRUE(view->sheet());
    EXPECT_EQ(view->sheet()->id(), "getLive");
    EXPECT_EQ(calls(startWords), 0);
}

TEST_F(Stage, TheStageHoldsTheFooterAtTheBottomOfTheWindow)
{
    open({acme("running")});
    Footer* footer = stage->footer();
    // The window is 440 by 620 and the footer 34 high, so its top lies at 620 - 34 = 586 and it
    // ends at the window's lower edge.
    EXPECT_EQ(footer->geometry(), QRect(0, 620 - 34, 440, 34));
    EXPECT_TRUE(footer->liveButton()->isVisible());
}

TEST_F(Stage, TheConnectControlsRunTheConnectFlowAndTryAgainRepeatsItAsFreshAsItFailed)
{
    QJsonObject device = acme("stopped");
    device["companyDataOnly"] = true;
    const QStringList continueWords{"local-request", "acme"};
    const QStringList discoverWords{"local-discover", "acme"};
    // Repeats the state that is put into the store below, so a read of it during the test does not
    // move the page on.
    engine.on({"local-status", "acme"}, FakeEngine::Reply::json(QJsonObject{{"state", "awaiting_confirmation"}}));
    engine.on(continueWords, held("browser", QJsonObject{{"authorizeUrl", "https://live.example/confirm"}}));
    // Live answers but offers no access, which makes a fresh request fail at its first step.
    engine.on(discoverWords, FakeEngine::Reply::json(QJsonObject{{"enabled", false}}));
    open({device});
    store->localAccess.put(QString("acme"), QString("awaiting_confirmation"));
    ASSERT_TRUE(waitFor([&] { return titles() == QStringList{"Open in browser"}; }));

    // The pending request opens again where it waits.
    stage->actionButton("Open in browser")->click();
    ASSERT_TRUE(engine.waitForCalls(continueWords));
    EXPECT_TRUE(wordIs("Connecting"));
    EXPECT_EQ(stage->lineText(), "Opening your browser");
    engine.release("browser");
    ASSERT_TRUE(waitFor([&] { return opener.opened.size() == 1; }));
    EXPECT_EQ(opener.opened.front(), QUrl("https://live.example/confirm"));
    ASSERT_TRUE(wordIs("Needs you"));
    // Opening the pending request again must not ask for the offer; only a fresh request does
    // that.
    EXPECT_EQ(calls(discoverWords), 0);

    // A fresh request starts over with Live's offer, which fails here.
    ASSERT_NE(stage->freshRequestLink(), nullptr);
    stage->freshRequestLink()->click();
    ASSERT_TRUE(wordIs("Could not connect"));
    EXPECT_EQ(stage->lineText(),
        "Live does not offer computer access yet. Ask the company administrator to turn it on.");
    EXPECT_EQ(titles(), (QStringList{"Try again", "Get help", "Show log"})) << "no fresh link after a fresh failure";
    shots("connect-failed");

    stage->actionButton("Try again")->click();
    // The number is the total so far: the fresh link made the first call and this retry the
    // second, and the click on the point below makes the third.
    ASSERT_TRUE(engine.waitForCalls(discoverWords, 2)) << "the retry is fresh again";
    ASSERT_TRUE(wordIs("Could not connect"));
    // So is a click on the point.
    clickPoint();
    EXPECT_TRUE(engine.waitForCalls(discoverWords, 3));
    // Still the one call from "Open in browser": none of the later attempts fell back to the
    // pending request.
    EXPECT_EQ(calls(continueWords), 1);
}

TEST_F(Stage, WhileLiveUpdatesAFailedStartCannotBeTriedAgain)
{
    QJsonObject device = acme("problem");
    device["companyDataOnly"] = true;
    open({device});
    ASSERT_TRUE(stage->actionButton("Try again")->isEnabled());
    store->localAccess.put(QString("acme"), QString("release-pending"));
    ASSERT_TRUE(waitFor([&] { return !stage->actionButton("Try again")->isEnabled(); }));
    // The access state blocks the retry without hiding the failure, so the word stays as it was.
    EXPECT_EQ(stage->wordText(), "Could not start");
    clickPoint();
    QTest::qWait(200);
    EXPECT_EQ(calls(startWords), 0);
    // Both start commands are counted, so the click cannot slip through by the other one.
    EXPECT_EQ(calls({"local-start", "acme"}), 0);
}

namespace {

// How far two pictures of the point lie apart: the mean difference of their channels, 0 to 255.
double apart(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    // The second picture is brought to the size of the first, so that every pixel has a partner at
    // the same place.
    const QImage y = b.convertToFormat(QImage::Format_ARGB32).scaled(x.size());
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    // Each pixel adds four channel differences, hence the 4: if all four are off by 10 everywhere,
    // the sum is 40 per pixel and the result 10. The picture needs at least one pixel, or this
    // divides by zero.
    return sum / (4.0 * x.width() * x.height());
}

} // namespace

TEST_F(Stage, APageThatAppearsShowsItsPointAsLongEstablished)
{
    for (const char* state : {"running", "starting"}) {
        SCOPED_TRACE(state);
        open({acme(state)});
        // The stage's first frame against a point that has shown this state for ever.
        const QImage first = stage->point()->view()->grab().toImage();
        const PointSwitch* sw = stage->point();
        // The reference copies the state, colour, size and change of the point on the stage, so a
        // difference between the pictures comes from how the point appeared.
        PointView reference(sw->view()->state(), accent(*store->current()), 360, sw->presence().change);
        // The reference stands outside the window and inherits nothing from it, so it needs the
        // palette handed over.
        reference.setPalette(sw->view()->palette());
        const QImage established = reference.grab().toImage();
        const QImage stopped = PointView(PointState::stopped(), accent(*store->current()), 360).grab().toImage();
        const double off = apart(first, established);
        // The limit follows from how much the state changes the picture at all. If the established
        // and stopped points lie 8 apart, the first frame must be less than 2 away from the
        // established one.
        EXPECT_LT(off, 0.25 * apart(established, stopped)) << "the point came up as a change";
        // The window goes before the store its stage was built on, as in TearDown(). Without this,
        // open() would replace the store in the next round while the old stage still stood on it.
        window.reset();
        store.reset();
    }
}
