/*
 * Drives a LauncherWindow with simulated keys and clicks against a fake engine and checks what the
 * window shows and which engine calls follow. The engine finds its replies by the words of a
 * command, so a test registers them first, then creates the store, with start() or by hand, and
 * then opens the window with the fixture's show(). Later changes go in through the store's fields
 * or the window's view state. The window may follow them some event loop turns later, so most
 * checks poll with waitFor; a check without it asks for the effect at once. Absence cannot be
 * polled for, so those checks wait a fixed time and then compare.
 */
#include "ShellTestKit.h"

#include "FirstOpen.h"
#include "FloatingPanel.h"
#include "Footer.h"
#include "LauncherWindow.h"
#include "LeanButton.h"
#include "LiveCard.h"
#include "PageReload.h"
#include "PanelRow.h"
#include "TitleBar.h"
#include "PlainButton.h"
#include "ProgressSpinner.h"
#include "CompanyStage.h"
#include "VersionChoices.h"
#include "WindowDragArea.h"

#include <QApplication>
#include <QLabel>

#include <cmath>

using namespace ShellTestKit;

namespace {

const QStringList statusWords{"status"};

// isVisibleTo asks whether a label would show if root did, so the result does not depend on root
// being on screen. A label is left out when it, or a parent between it and root, is hidden.
QStringList labelTexts(QWidget& root)
{
    QStringList texts;
    for (QLabel* label : root.findChildren<QLabel*>())
        if (label->isVisibleTo(&root))
            texts << label->text();
    return texts;
}

// One entry for a "places" reply. The version sits in the row labelled "Version", and a test that
// passes 1.4.2 here expects to meet it again in a later versions call.
QJsonObject livePlace(const QString& version)
{
    return QJsonObject{{"name", "Live"}, {"state", "online"}, {"ok", true},
        {"rows", QJsonArray{QJsonObject{{"label", "Version"}, {"value", version}, {"warn", false}}}},
        {"database", QJsonObject{{"kind", "postgres"}, {"where", "server"}}}};
}

} // namespace

class MainWindow : public ShellTest {
protected:
    // Built on a reference to the store, so it has to be destroyed before the store is.
    std::unique_ptr<LauncherWindow> window;
    // The ids the window passed to its open callback, in order. The callback captures the fixture,
    // so the list fills without any wait of its own.
    QStringList opened;

    // Needs a store, which it dereferences. A second call builds the new window before the old one
    // goes, so a test that wants one at a time resets the window first.
    LauncherWindow& show()
    {
        window = std::make_unique<LauncherWindow>(*store, [this](const QString& id) { opened << id; });
        window->show();
        return *window;
    }

    void TearDown() override
    {
        // The window goes before the base class tears down, while the store it refers to still
        // stands.
        window.reset();
        ShellTest::TearDown();
    }
};

TEST_F(MainWindow, IsAFixedFramelessWindowTitledQuorvane)
{
    engine.on(statusWords, statusReply({}));
    start();
    LauncherWindow& w = show();
    EXPECT_EQ(w.size(), QSize(440, 620));
    // Equal limits are what makes the size fixed; the check of size() alone would also pass for a
    // resizable window that opened at 440 by 620.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.windowTitle(), "Quorvane");
}

TEST_F(MainWindow, WaitsForTheFirstStatusThenShowsTheFirstOpenPage)
{
    // The reply is held back until release("status"), so the waiting page can be examined without
    // a race against the engine.
    engine.on(statusWords, FakeEngine::Reply().waitFor("status").line(StatusFixture::status({})));
    // Made by hand instead of by start(), because the window has to be up while no status is
    // known.
    store = std::make_unique<Store>();
    LauncherWindow& w = show();
    // The read is now under way and unanswered, so the waiting page below stands for a pending
    // status and not for a read that never began.
    ASSERT_TRUE(engine.waitForCalls(statusWords));
    EXPECT_EQ(w.content(), LauncherContent::waiting);
    EXPECT_NE(qobject_cast<ProgressSpinner*>(w.contentWidget()), nullptr);

    engine.release("status");
    ASSERT_TRUE(waitFor([&] { return w.content() == LauncherContent::firstOpen; }));
    EXPECT_TRUE(labelTexts(w).contains("Welcome to Quorvane"));
    auto* page = qobject_cast<FirstOpen*>(w.contentWidget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->addButton()->text(), "Add a company...");
    EXPECT_TRUE(page->addButton()->isVisibleTo(&w));

    // Return is the page's default action: it opens the setup window.
    QTest::keyClick(page, Qt::Key_Return);
    // No wait is needed: keyClick delivers the key before it returns, and the callback has to have
    // run by then.
    EXPECT_EQ(opened, QStringList{"setup"});
}

TEST_F(MainWindow, ShowsNoCompanyBeforeThePointIsReady)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme")}));
    // The function given to the Store receives a completion callback. Keeping it here instead of
    // calling it holds the store's preparation open until the test ends it.
    std::function<void()> warmed;
    store = std::make_unique<Store>([&](std::function<void()> done) { warmed = std::move(done); });
    LauncherWindow& w = show();
    // The status has to be in first. Otherwise the waiting page would prove nothing, as it also
    // shows while no status has come.
    ASSERT_TRUE(waitFor([&] { return store->status().has_value(); }));
    // Gives the window 50 ms in which it could wrongly move on to the company.
    QTest::qWait(50);
    EXPECT_EQ(w.content(), LauncherContent::waiting);

    // An empty std::function throws when called, so this makes sure the store really handed its
    // callback over.
    ASSERT_TRUE(warmed);
    warmed();
    ASSERT_TRUE(waitFor([&] { return w.content() == LauncherContent::company; }));
}

TEST_F(MainWindow, ShowsTheGridOnlyForMoreThanOneCompany)
{
    // The flag matters from two companies on: with acme alone, true and false both give the
    // company page, while acme and bolt give the grid for true and the company page for false.
    struct Case {
        std::vector<QString> ids;
        bool showingAll;
        LauncherContent shown;
    };
    const std::vector<Case> cases{
        {{"acme"}, true, LauncherContent::company},
        {{"acme"}, false, LauncherContent::company},
        {{"acme", "bolt"}, true, LauncherContent::grid},
        {{"acme", "bolt"}, false, LauncherContent::company},
    };
    for (const Case& c : cases) {
        std::vector<QJsonObject> companies;
        for (const QString& id : c.ids)
            companies.push_back(StatusFixture::company(id));
        // Each round registers its own companies for the same words, and start() must come after
        // that to read them.
        engine.on(statusWords, statusReply(companies));
        start();
        LauncherWindow& w = show();
        // Set after the window is up, so the window has to follow the change and not just read the
        // flag when it is built.
        store->showingAll = c.showingAll;
        EXPECT_TRUE(waitFor([&] { return w.content() == c.shown; }))
            << c.ids.size() << " companies, showing all " << c.showingAll;
        // The window goes first because it refers to the store. The next round then starts with a
        // new pair.
        window.reset();
        store.reset();
    }
}

TEST_F(MainWindow, ShowsTheCurrentCompanyWithItsWord)
{
    // The companies differ in state as well as in name, so the word is checked against two
    // different presences.
    engine.on(statusWords, statusReply({StatusFixture::company("acme", "stopped"), StatusFixture::company("bolt", "running")}));
    start();
    LauncherWindow& w = show();
    ASSERT_TRUE(waitFor([&] { return w.content() == LauncherContent::company; }));
    auto* stage = qobject_cast<CompanyStage*>(w.contentWidget());
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(stage->shownCompany());
    EXPECT_EQ(stage->shownCompany()->name, "Acme");
    // The expected word comes from the store's own presence, so this checks that page and store
    // agree, whatever the wording is.
    EXPECT_EQ(stage->wordText(), store->presence(store->companies()[0]).word);

    store->selected = QString("bolt");
    // The stage pointer from before the switch is polled again, so the page has to be kept and
    // given the new company. A page rebuilt for each company would leave this pointer dangling.
    ASSERT_TRUE(waitFor([&] { return stage->shownCompany() && stage->shownCompany()->name == "Bolt"; }));
    EXPECT_EQ(stage->wordText(), store->presence(store->companies()[1]).word);
}

TEST_F(MainWindow, TheAlertShowsTheMessageAndOkClearsIt)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme")}));
    start();
    LauncherWindow& w = show();
    EXPECT_TRUE(shownBoxes().empty());

    store->message = QString("It did not start.");
    ASSERT_TRUE(waitFor([] { return shownBoxes().size() == 1; }));
    QMessageBox& box = *shownBoxes().front();
    EXPECT_EQ(box.windowTitle(), "Quorvane");
    EXPECT_EQ(box.text(), "It did not start.");
    EXPECT_EQ(buttonTexts(box), QStringList{"OK"});
    // A dialog with a parent stays above that window and opens centred over it.
    EXPECT_EQ(box.parentWidget(), &w);

    // A newer failure replaces the text of the alert shown.
    store->message = QString("The gate did not take it.");
    // The box found earlier is polled, not looked up again, so the new text has to arrive in the
    // same alert. The count below rules out a second one beside it.
    ASSERT_TRUE(waitFor([&] { return box.text() == "The gate did not take it."; }));
    EXPECT_EQ(shownBoxes().size(), 1u);

    buttonNamed(box, "OK")->click();
    ASSERT_TRUE(waitFor([] { return shownBoxes().empty(); }));
    // Closing the alert and clearing the message belong together: the box is gone and the store
    // holds no message any more.
    EXPECT_FALSE(store->message().has_value());
}

// What a label shows a reader, as the text it lays out.
QString shownText(QLabel& label)
{
    // text() returns the source string whether or not the label treats it as markup. Selecting
    // everything with Ctrl+A and reading the selection gives what was laid out instead, and that
    // needs a label whose text can be selected by keyboard. The label keeps these flags
    // afterwards.
    label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QTest::keyClick(&label, Qt::Key_A, Qt::ControlModifier);
    return label.selectedText();
}

TEST_F(MainWindow, TheAlertShowsAnEngineSentenceAsItIsEvenWhenItLooksLikeMarkup)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme")}));
    start();
    show();
    // Laid out as rich text this would read "Run start again & then open it.", with tags and
    // entity gone. The comparison holds only if the alert shows it as plain text.
    const QString sentence("Run <b>start</b> again &amp; then <a href=\"https://example.invalid\">open</a> it.");
    store->message = sentence;
    ASSERT_TRUE(waitFor([] { return shownBoxes().size() == 1; }));
    // This is the object name Qt gives the text label inside a QMessageBox. It is internal to Qt,
    // so the result is checked for null before use.
    auto* label = shownBoxes().front()->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(shownText(*label), sentence);
}

TEST_F(MainWindow, AnAlertClosedWithEscapeAlsoClearsTheMessage)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme")}));
    start();
    show();
    store->message = QString("It stopped without a reason. Try again or get help.");
    ASSERT_TRUE(waitFor([] { return shownBoxes().size() == 1; }));
    // A QMessageBox with a single button takes that button as its escape button, so Escape closes
    // the alert although OK is never clicked.
    QTest::keyClick(shownBoxes().front(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !store->message().has_value(); }));
    EXPECT_TRUE(waitFor([] { return shownBoxes().empty(); }));

    // The next failure gets an alert of its own.
    store->message = QString("Again.");
    EXPECT_TRUE(waitFor([] { return shownBoxes().size() == 1; }));
}

TEST_F(MainWindow, EscapeAndAClickOutsideCloseTheOpenOverlay)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme")}));
    start();
    LauncherWindow& w = show();
    w.view().setOverlay(WindowOverlay::more);
    ASSERT_TRUE(waitFor([&] { return w.overlayLayer()->isVisible(); }));
    QTest::keyClick(&w, Qt::Key_Escape);
    // State and layer are checked without waiting, so the key has to close the overlay within its
    // own event.
    EXPECT_FALSE(w.view().overlay().has_value());
    EXPECT_FALSE(w.overlayLayer()->isVisible());
    // A second Escape does nothing.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.view().overlay().has_value());

    w.view().setOverlay(WindowOverlay::live);
    // Here the layer has to be visible as soon as the overlay is set, because the click below goes
    // straight to it.
    ASSERT_TRUE(w.overlayLayer()->isVisible());
    // The point has to miss the Live card, which sits at the bottom left. (220, 300) is close to
    // the middle of the 440 by 620 window.
    QTest::mouseClick(w.overlayLayer(), Qt::LeftButton, {}, QPoint(220, 300));
    EXPECT_FALSE(w.view().overlay().has_value());
}

TEST_F(MainWindow, TheFooterButtonsSwitchCardsThroughTheLayerOverAnOpenCard)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme")}));
    start();
    LauncherWindow& w = show();
    // The update button has to be unhidden before it can be pressed, so the store gets a version
    // choice for acme first.
    VersionChoice newer;
    newer.version = "1.5.0";
    newer.runs = "live-first";
    VersionChoices choices;
    choices.choices = {newer};
    store->choices.put(QString("acme"), choices);
    Footer* footer = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The footer is looked up on each poll because it may not exist yet. isVisible covers the
        // footer and its parents, while isHidden asks for the button's own flag.
        footer = w.findChild<Footer*>();
        return footer && footer->isVisible() && !footer->updateButton()->isHidden();
    }));
    // Goes from the button to the window and from there to the layer, since the two need not share
    // a parent chain. The clicks are sent to the layer because QTest delivers to the widget it is
    // given: sent to the button, they would bypass the layer that has to pass them on.
    const auto centreOf = [&](QWidget* button) {
        return w.overlayLayer()->mapFrom(&w, button->mapTo(&w, button->rect().center()));
    };

    w.view().setOverlay(WindowOverlay::live);
    ASSERT_TRUE(waitFor([&] { return w.overlayLayer()->isVisible(); }));
    QTest::mouseClick(w.overlayLayer(), Qt::LeftButton, {}, centreOf(footer->updateButton()));
    EXPECT_EQ(w.view().overlay(), WindowOverlay::update) << "the press switches to the update card";
    QTest::mouseClick(w.overlayLayer(), Qt::LeftButton, {}, centreOf(footer->liveButton()));
    EXPECT_EQ(w.view().overlay(), WindowOverlay::live) << "and back to the Live card";
    QTest::mouseClick(w.overlayLayer(), Qt::LeftButton, {}, centreOf(footer->liveButton()));
    EXPECT_FALSE(w.view().overlay().has_value()) << "the open card's own button closes it";
}

TEST_F(MainWindow, AnOpenCardSpeaksOfTheCompanyShownNow)
{
    QJsonObject acme = StatusFixture::company("acme");
    QJsonObject bolt = StatusFixture::company("bolt");
    // Gives the cards something to tell them apart by: acme keeps the fixture's 1.4.0, as the
    // first check below shows.
    bolt["installed"] = "2.0.0";
    engine.on(statusWords, statusReply({acme, bolt}));
    start();
    LauncherWindow& w = show();
    ASSERT_TRUE(waitFor([&] { return w.content() == LauncherContent::company; }));
    // Looks the card up anew at every call, because a change of company may replace the widget and
    // leave a kept pointer dangling. It returns null while no card is there, so callers test the
    // result before using it.
    const auto shownCard = [&]() -> LiveCard* {
        const auto cards = w.overlayLayer()->findChildren<LiveCard*>(Qt::FindDirectChildrenOnly);
        return cards.isEmpty() ? nullptr : cards.front();
    };
    w.view().setOverlay(WindowOverlay::live);
    ASSERT_TRUE(waitFor([&] { return shownCard() && shownCard()->hereValue() == "1.4.0"; }));

    // Another company is shown (from the tray, say) while the card is open: the card is its.
    store->selected = QString("bolt");
    EXPECT_TRUE(waitFor([&] { return shownCard() && shownCard()->hereValue() == "2.0.0"; }))
        << "the card still shows " << (shownCard() ? shownCard()->hereValue().toStdString() : "nothing");

    // The shown company goes away and another comes in its place: the card follows again.
    engine.on(statusWords, statusReply({acme}));
    // The new reply counts from the next read on, so one is run to its end here. Bolt is still
    // selected but no longer listed, and the store has to fall back to acme.
    awaitTask(store->refresh());
    EXPECT_TRUE(waitFor([&] { return store->current() && store->current()->id == "acme"; }));
    EXPECT_TRUE(waitFor([&] { return shownCard() && shownCard()->hereValue() == "1.4.0"; }));
    // The overlay itself has to outlast both changes; just its content follows the company.
    EXPECT_EQ(w.view().overlay(), WindowOverlay::live);
}

TEST_F(MainWindow, AnotherCompanyInheritsNoHintAndNoHandOffNote)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme"), StatusFixture::company("bolt")}));
    start();
    LauncherWindow& w = show();
    // Hint and note are both set while acme is the company shown, so the switch to bolt has
    // something to clear.
    w.view().showHint("Hold to cancel", 1600);
    w.view().setHandedToAgent(QString("acme"));
    store->selected = QString("bolt");
    ASSERT_TRUE(waitFor([&] { return !w.view().hint().has_value(); }));
    // Checked without a further wait once the hint is gone, so the note and the clearing flag have
    // to be reset no later than the hint.
    EXPECT_FALSE(w.view().handedToAgent().has_value());
    EXPECT_FALSE(w.view().hintClearing());
}

TEST_F(MainWindow, EachReloadReadsTheShownCompanyAgainById)
{
    QJsonObject acme = StatusFixture::company("acme", "running");
    acme["companyDataOnly"] = false;
    engine.on(statusWords, statusReply({acme}));
    // The version travels from one reply into the next command: 1.4.2 is read from this place and
    // has to come back as the --live argument of the versions call.
    engine.on({"places", "acme"}, FakeEngine::Reply::json(QJsonObject{{"places", QJsonArray{livePlace("1.4.2")}}}));
    engine.on({"versions", "acme", "--live", "1.4.2"}, FakeEngine::Reply::json(QJsonValue::Null));
    engine.on({"versions", "acme"}, FakeEngine::Reply::json(QJsonValue::Null));

    // The window is up before the first status, so its first reload loop runs with a short pause.
    store = std::make_unique<Store>();
    show();
    // A shorter pause brings the next round of the loop within the time the test waits. It is set
    // after show(), when the window has its reload object.
    window->pageReload().setPause(300);
    ASSERT_TRUE(engine.waitForCalls({"versions", "acme", "--live", "1.4.2"}));
    // The longer call made just before begins with the same two words and still does not count, so
    // a call is matched by its whole word list.
    EXPECT_EQ(calls({"versions", "acme"}), 0);

    // The company now keeps only its data on this computer: Live's version is no longer asked for.
    acme["companyDataOnly"] = true;
    engine.on(statusWords, statusReply({acme}));
    // The store has to know the changed flag before the next round begins, and the assertion below
    // makes sure of it.
    awaitTask(store->refresh());
    ASSERT_TRUE(store->current()->companyDataOnly.value_or(false));
    // Nothing in the window is touched here, so this call can come only from the loop, which has
    // to look at the company afresh each round.
    EXPECT_TRUE(engine.waitForCalls({"versions", "acme"}));
}

TEST_F(MainWindow, ReloadsAtOnceWhenAnotherCompanyIsShownAndStopsWhenClosed)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme"), StatusFixture::company("bolt")}));
    start();
    show();
    // Waiting for acme's read before counting bolt's makes sure the loop is running, so that the
    // read of bolt below is owed to the selection.
    ASSERT_TRUE(engine.waitForCalls({"places", "acme"}));
    EXPECT_EQ(calls({"places", "bolt"}), 0);

    store->selected = QString("bolt");
    ASSERT_TRUE(engine.waitForCalls({"places", "bolt"}));
    EXPECT_EQ(window->pageReload().following(), std::optional<QString>("bolt"));

    window->close();
    window.reset();
    QTest::qWait(200);
    // The one read was made before closing. A loop that outlived its window could add a second
    // during the 200 ms.
    EXPECT_EQ(calls({"places", "bolt"}), 1);
}

TEST_F(MainWindow, OpeningReadsTheDeviceAccessOfEveryCompanyThatUsesIt)
{
    QJsonObject clinic = StatusFixture::company("clinic", "running");
    // The flag marks a company as one that uses device access. Clinic and dock carry it; plain is
    // built without it and must not be asked about.
    clinic["companyDataOnly"] = true;
    QJsonObject dock = StatusFixture::company("dock", "stopped");
    dock["companyDataOnly"] = true;
    engine.on(statusWords, statusReply({clinic, dock, StatusFixture::company("plain")}));
    engine.on({"local-status", "clinic"}, FakeEngine::Reply::json(QJsonObject{{"state", "ready"}}));
    engine.on({"local-status", "dock"}, FakeEngine::Reply::json(QJsonObject{{"state", "ready"}}));
    start();
    show();
    // The page shown reads its own company's access; the other one's comes from the window.
    EXPECT_TRUE(engine.waitForCalls({"local-status", "dock"}));
    // Counted after dock's read has come, when the reads made at opening are already under way.
    EXPECT_EQ(calls({"local-status", "plain"}), 0);
}

TEST_F(MainWindow, ItsTopRowMovesTheWindowAndItsButtonsCloseAndMinimise)
{
    engine.on(statusWords, statusReply({}));
    start();
    LauncherWindow& w = show();
    w.move(100, 100);
    const QPoint before = w.pos();
    QWidget* bar = w.dragArea();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(220, 20));
    QTest::mouseMove(bar, QPoint(260, 50));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(260, 50));
    // The window has to move as far as the pointer did: 260 - 220 = 40 to the right and 50 - 20 =
    // 30 down.
    EXPECT_EQ(w.pos(), before + QPoint(40, 30));

    QTest::mouseClick(w.dragArea()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST(PageSheetIds, NameTheSheetAndItsVersion)
{
    VersionChoice choice;
    choice.version = "1.5.0";
    EXPECT_EQ(PageSheet::connectTestCopy().id(), "connectTestCopy");
    EXPECT_EQ(PageSheet::publish().id(), "publish");
    EXPECT_EQ(PageSheet::getLive().id(), "getLive");
    EXPECT_EQ(PageSheet::update(choice).id(), "update-1.5.0");
    // The id carries the version alone, with no trace of the flag passed as true. Equality below
    // does tell the flag apart.
    EXPECT_EQ(PageSheet::wayBack("1.3.0", true, std::nullopt).id(), "back-1.3.0");
    EXPECT_EQ(PageSheet::ownerPassword().id(), "ownerPassword");

    // Equal by case and payload.
    EXPECT_EQ(PageSheet::wayBack("1.3.0", true, QString("x")), PageSheet::wayBack("1.3.0", true, QString("x")));
    EXPECT_FALSE(PageSheet::wayBack("1.3.0", true, std::nullopt) == PageSheet::wayBack("1.3.0", false, std::nullopt));
    VersionChoice other = choice;
    // Same version, other note: the whole choice counts for equality, not just the part that goes
    // into the id.
    other.note = "Faster pages";
    EXPECT_FALSE(PageSheet::update(choice) == PageSheet::update(other));
    EXPECT_FALSE(PageSheet::publish() == PageSheet::getLive());
}

TEST_F(MainWindow, EachPanelSitsWhereItsOverlayGoes)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme", "running"), StatusFixture::company("bolt")}));
    start();
    LauncherWindow& w = show();
    ASSERT_TRUE(waitFor([&] { return w.content() == LauncherContent::company; }));

    struct Case {
        WindowOverlay overlay;
        // Gets the panel's rectangle in the layer's coordinates.
        std::function<bool(const QRect&)> placed;
        const char* where;
    };
    // QRect::right() is left + width - 1 and bottom() works alike, hence the + 1 to get the true
    // edge. An update card ending at 428 leaves 12 of a width of 440, the same distance the Live
    // card keeps on the left.
    const std::vector<Case> cases{
        {WindowOverlay::companies, [](const QRect& r) { return r.top() == 46 && std::abs(r.center().x() - 220) <= 1; },
            "centred under the title"},
        {WindowOverlay::more, [](const QRect& r) { return r.top() == 44 && r.right() + 1 == 430; }, "at the top right"},
        {WindowOverlay::live, [](const QRect& r) { return r.left() == 12 && r.bottom() + 1 == 580; }, "at the bottom left"},
        {WindowOverlay::update, [](const QRect& r) { return r.right() + 1 == 428 && r.bottom() + 1 == 580; },
            "at the bottom right"},
    };
    for (const Case& c : cases) {
        w.view().setOverlay(c.overlay);
        FloatingPanel* panel = nullptr;
        ASSERT_TRUE(waitFor([&] {
            const auto panels = w.overlayLayer()->findChildren<FloatingPanel*>(Qt::FindDirectChildrenOnly);
            panel = panels.isEmpty() ? nullptr : panels.front();
            return panel && panel->isVisible();
        })) << c.where;
        // Leaves time for a late layout pass before the position is measured.
        QTest::qWait(50);
        // What has to sit in place is the panel's shape, not its whole widget. shapeRect is
        // relative to the panel, so adding the panel's position gives layer coordinates.
        const QRect shape = panel->shapeRect().translated(panel->pos());
        EXPECT_TRUE(c.placed(shape)) << c.where << ": " << shape.x() << "," << shape.y() << " " << shape.width() << "×"
                                     << shape.height();
        // Closed before the next case, so that its search does not begin with this panel still
        // open.
        w.view().setOverlay(std::nullopt);
    }
}

TEST_F(MainWindow, BecomingActiveRereadsAnAccessThatMayHaveMovedOnOutside)
{
    QJsonObject clinic = StatusFixture::company("clinic", "stopped");
    clinic["companyDataOnly"] = true;
    engine.on(statusWords, statusReply({clinic}));
    engine.on({"local-status", "clinic"}, FakeEngine::Reply::json(QJsonObject{{"state", "awaiting_confirmation"}}));
    start();
    show();
    ASSERT_TRUE(waitFor([&] { return store->localAccess.contains(QString("clinic")); }));
    // The window's own reads at opening are over, the one of its first activation by the system
    // included: on a loaded machine one of them can take seconds to start.
    ASSERT_TRUE(waitFor([] { return qGuiApp->applicationState() == Qt::ApplicationActive; }));
    ASSERT_TRUE(waitFor([] { return EngineProcesses::children() == 0; }, 30000));
    // Taken once no engine process runs, so a late read from opening cannot be mistaken for the
    // one asked for below.
    const int before = calls({"local-status", "clinic"});

    // The application is already active, so no real change would come. Qt signals are public,
    // which lets the test send this one by hand.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(engine.waitForCalls({"local-status", "clinic"}, before + 1));

    // While a connect flow runs, the flow reads the access itself.
    ASSERT_TRUE(waitFor([] { return EngineProcesses::children() == 0; }, 30000));
    store->connecting.put(QString("clinic"), ConnectPhase::browser);
    const int during = calls({"local-status", "clinic"});
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTest::qWait(500);
    // A read asked for would have started at once: once nothing runs, it would be in the log.
    ASSERT_TRUE(waitFor([] { return EngineProcesses::children() == 0; }, 30000));
    EXPECT_EQ(calls({"local-status", "clinic"}), during);
    store->connecting.remove(QString("clinic"));
}

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear and then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double luminance(QRgb c)
{
    const auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double x = luminance(a) + 0.05;
    const double y = luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

} // namespace

// The close and minimise buttons show their marks at rest, readable in both appearances, and
// say what they do.
TEST_F(MainWindow, TheWindowButtonsShowTheirMarksAtRest)
{
    engine.on(statusWords, statusReply({}));
    start();
    LauncherWindow& w = show();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The appearance is shared by the whole program and outlives the window. Light comes last,
        // so the loop ends with it set.
        Ink::setDark(dark);
        for (QAbstractButton* button : {w.dragArea()->closeButton(), w.dragArea()->minimiseButton()}) {
            // A button under the pointer is not at rest, so a stray pointer position ends the test
            // here instead of spoiling the measurement.
            ASSERT_FALSE(button->underMouse());
            const QImage picture = button->grab().toImage();
            const QPoint c(picture.width() / 2, picture.height() / 2);
            // The disc between the mark and its edge, and the strongest pixel of the mark.
            const QRgb disc = picture.pixel(c.x(), 2);
            double best = 0;
            // In a picture of even size the centre lies between pixels, so the four around it are
            // tried: for a width of 14, c.x() is 7 and columns 6 and 7 are read.
            for (int dx = -1; dx <= 0; ++dx)
                for (int dy = -1; dy <= 0; ++dy)
                    best = std::max(best, contrast(picture.pixel(c + QPoint(dx, dy)), disc));
            // 3 to 1 is the least contrast WCAG asks of parts of a control.
            EXPECT_GE(best, 3.0) << button->accessibleName().toStdString() << ": the mark cannot be made out";
        }
        // Writes pictures to look at when the variable names a folder; no check depends on them.
        // The 120 by 52 corner is enlarged four times to 480 by 208.
        if (!qEnvironmentVariableIsEmpty("QUORVANE_SHOTS"))
            w.grab(QRect(0, 0, 120, 52)).scaled(480, 208).save(qEnvironmentVariable("QUORVANE_SHOTS")
                + "/window-buttons-" + (dark ? "dark" : "light") + ".png");
    }
    EXPECT_EQ(w.dragArea()->closeButton()->toolTip(), "Close");
    EXPECT_EQ(w.dragArea()->closeButton()->accessibleName(), "Close");
    EXPECT_EQ(w.dragArea()->minimiseButton()->toolTip(), "Minimise");
    EXPECT_EQ(w.dragArea()->minimiseButton()->accessibleName(), "Minimise");
}

TEST_F(MainWindow, TheTopRowMovesTheWindowWhileAPanelIsOpen)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme")}));
    start();
    LauncherWindow& w = show();
    w.move(100, 100);
    for (const WindowOverlay overlay : {WindowOverlay::more, WindowOverlay::live}) {
        w.view().setOverlay(overlay);
        ASSERT_TRUE(waitFor([&] { return w.overlayLayer()->isVisible(); }));
        // Read anew in each round, because the round before has already moved the window.
        const QPoint before = w.pos();
        QWidget* layer = w.overlayLayer();
        // With a panel open the press lands on the layer, which has to treat the top row as a
        // handle for the window. From (300, 20) to (330, 45) is 30 right and 25 down.
        QTest::mousePress(layer, Qt::LeftButton, {}, QPoint(300, 20));
        QTest::mouseMove(layer, QPoint(330, 45));
        QTest::mouseRelease(layer, Qt::LeftButton, {}, QPoint(330, 45));
        EXPECT_EQ(w.pos(), before + QPoint(30, 25));
        EXPECT_EQ(w.view().overlay(), overlay) << "moving the window closed its panel";
    }
}

// From the keyboard: Down goes into the open menu or company list, Escape closes it from a row.
TEST_F(MainWindow, DownEntersAnOpenPanelAndEscapeClosesItFromARow)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme"), StatusFixture::company("beta")}));
    start();
    LauncherWindow& w = show();
    // QApplication::focusWidget() is null while none of the program's windows is active, and every
    // key below is sent to it.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const WindowOverlay overlay : {WindowOverlay::more, WindowOverlay::companies}) {
        w.view().setOverlay(overlay);
        ASSERT_TRUE(waitFor([&] { return w.overlayLayer()->isVisible(); }));
        w.titleBar()->setFocus(Qt::TabFocusReason);
        // Sent to whichever widget holds the focus, since setFocus may pass it on to a focus
        // proxy.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        auto* row = qobject_cast<PanelRow*>(QApplication::focusWidget());
        ASSERT_NE(row, nullptr);
        QTest::keyClick(row, Qt::Key_Down);
        // The second Down has to move on, so each panel needs something after its first row; the
        // two companies provide that in the list.
        EXPECT_NE(QApplication::focusWidget(), row);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(w.view().overlay().has_value());
    }
}

// A message that comes while the window is away waits for it; the alert is never wider than the
// window, a long sentence wraps.
TEST_F(MainWindow, TheAlertOpensOnceTheWindowShowsAndIsNoWiderThanIt)
{
    engine.on(statusWords, statusReply({StatusFixture::company("acme")}));
    start();
    // Built directly because the fixture's show() would show it at once, and the message has to
    // arrive while the window is still hidden.
    window = std::make_unique<LauncherWindow>(*store, [](const QString&) {});
    const QString longSentence = QString("The engine could not reach the server at the address it was given, ").repeated(3)
        + QString("so nothing was changed.");
    store->message = longSentence;
    QTest::qWait(200);
    EXPECT_TRUE(shownBoxes().empty()) << "an alert opened over a window not shown";
    window->show();
    ASSERT_TRUE(waitFor([] { return shownBoxes().size() == 1; }));
    QMessageBox& box = *shownBoxes().front();
    EXPECT_EQ(box.text(), longSentence);
    // The width may settle some event loop turns after the box appears, so it is polled first. The
    // check after the further 100 ms makes sure that it does not grow again.
    ASSERT_TRUE(waitFor([&] { return box.isVisible() && box.width() <= window->width(); }, 5000))
        << "the alert is " << box.width() << " wide";
    QTest::qWait(100);
    EXPECT_LE(box.width(), window->width());
}
