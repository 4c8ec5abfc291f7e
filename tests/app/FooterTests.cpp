/*
 * Drives the stage's footer and the cards its two buttons lead to, using a store fed by a fake
 * engine. Tests put places, choices or a status into the store, wait until the widgets have
 * followed, then check words, dots, geometry and the addresses opened. The cards are also built
 * directly, with a close callback of the test's own, so that their closing can be seen without the
 * stage. Pictures are saved from the card tests when QUORVANE_SHOTS is set.
 */
#include "StageTestKit.h"

#include "Footer.h"
#include "LeanButton.h"
#include "LiveCard.h"
#include "PlainButton.h"
#include "UpdateCard.h"

#include <QAccessible>
#include <QLabel>

using namespace StageTestKit;

namespace {

QJsonObject acme(const QString& state = "running")
{
    return StatusFixture::company("acme", state);
}

// One flag sets both the state word and ok, so the two cannot disagree. A pending action is
// separate, because it can be there while Live is ok.
PlaceView livePlace(bool ok, std::optional<QString> pending = std::nullopt)
{
    PlaceView live;
    live.name = "Live";
    live.state = ok ? "ok" : "unknown";
    live.ok = ok;
    live.pending = std::move(pending);
    return live;
}

VersionChoice choice(const QString& version, const QString& runs = "live-first", bool current = false)
{
    VersionChoice c;
    c.version = version;
    c.runs = runs;
    c.current = current;
    return c;
}

VersionChoices offered(std::vector<VersionChoice> choices, std::optional<QString> live = std::nullopt)
{
    VersionChoices v;
    v.live = std::move(live);
    v.choices = std::move(choices);
    return v;
}

// Reads what a screen reader would be told as the widget's value. A widget without an accessible
// interface gives an empty string.
QString accessibleValue(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Value) : QString();
}

} // namespace

// The accessors ask the stage for its footer at each call instead of keeping a pointer. Each test
// calls open() before it uses them.
class FooterTest : public StageTest {
protected:
    Footer* footer() const { return stage->footer(); }
    PlainButton* live() const { return footer()->liveButton(); }
    PlainButton* update() const { return footer()->updateButton(); }
};

TEST_F(FooterTest, TheLiveWordAndItsDotFollowWhatIsKnownOfLive)
{
    open({acme()});
    // Nothing read of Live yet.
    EXPECT_EQ(live()->text(), "Live");
    EXPECT_EQ(live()->dot(), Ink::tertiary);
    EXPECT_EQ(accessibleValue(live()), "not known");
    EXPECT_EQ(live()->accessibleDescription(), "Shows the versions");
    EXPECT_EQ(live()->ink(), Ink::secondary) << "the word is always in the secondary ink";

    // The test polls after put() because the button need not have changed by the time the call
    // returns.
    store->places.put(QString("acme"), std::vector<PlaceView>{livePlace(true)});
    ASSERT_TRUE(waitFor([&] { return live()->dot() == Ink::green; }));
    EXPECT_EQ(accessibleValue(live()), "online");

    // Something pending on Live: no longer plainly online.
    store->places.put(QString("acme"), std::vector<PlaceView>{livePlace(true, QString("deploy"))});
    ASSERT_TRUE(waitFor([&] { return live()->dot() == Ink::tertiary; }));
}

TEST_F(FooterTest, TheLiveWordTellsWhatTheTunnelReports)
{
    struct Case {
        std::optional<QString> reason;
        QString word;
        InkPair dot;
    };
    // A missing reason and one without wording of its own, such as a timeout, both end in the
    // general sentence.
    const std::vector<Case> cases{
        {QString("access-refused"), "Live refuses this computer", Ink::red},
        {QString("key-unavailable"), "Key not confirmed", Ink::amber},
        {std::nullopt, "Live does not answer", Ink::red},
        {QString("timeout"), "Live does not answer", Ink::red},
    };
    open({acme()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        // The company is built afresh in each round, so a reason from the round before cannot
        // linger. Without a reason the tunnel object is still sent, only empty.
        QJsonObject company = acme();
        QJsonObject tunnel;
        if (c.reason)
            tunnel["reason"] = *c.reason;
        company["tunnel"] = tunnel;
        report({company});
        ASSERT_TRUE(waitFor([&] { return live()->text() == c.word; }));
        EXPECT_EQ(live()->dot(), c.dot);
        // The button's word already tells the state here, and the accessible value is empty,
        // unlike the "online" and "not known" that go with the plain word "Live".
        EXPECT_EQ(accessibleValue(live()), "");
    }
}

TEST_F(FooterTest, WhileLiveUpdatesTheWordSaysSoInAmber)
{
    // This device is stopped and holds only the company's data. The pending release has to show in
    // two places, the footer's word and the stage's line.
    QJsonObject device = acme("stopped");
    device["companyDataOnly"] = true;
    open({device});
    store->localAccess.put(QString("acme"), QString("release-pending"));
    ASSERT_TRUE(waitFor([&] { return live()->text() == "Live is updating"; }));
    EXPECT_EQ(live()->dot(), Ink::amber);
    EXPECT_EQ(stage->lineText(), "Live is updating. Start once it is done.");
    shots("live-updating");
}

TEST_F(FooterTest, UpdateAvailableShowsOnlyForANewerVersionThatWasNotPutOff)
{
    open({acme()});
    EXPECT_TRUE(update()->isHidden());

    store->choices.put(QString("acme"), offered({choice("1.4.0", "live-first", true), choice("1.3.9")}));
    // The button is hidden before and after, so there is no change to wait for. The pause gives a
    // wrong one time to appear.
    QTest::qWait(50);
    EXPECT_TRUE(update()->isHidden()) << "nothing newer than the installed 1.4.0";

    store->choices.put(QString("acme"), offered({choice("1.5.0")}));
    ASSERT_TRUE(waitFor([&] { return !update()->isHidden(); }));
    EXPECT_EQ(update()->text(), "Update available");
    EXPECT_EQ(update()->dot(), InkPair::fixed(0x5B6BFF));
    EXPECT_EQ(update()->accessibleDescription(), "Shows the new version");
    EXPECT_GT(update()->geometry().left(), live()->geometry().right());
    // QRect's right() is the last column inside the rectangle, hence the extra 1. With a width of
    // 400 and a button from 300 that is 80 wide, right() is 379 and 400 - 379 - 1 = 20 points stay
    // free.
    EXPECT_EQ(footer()->width() - update()->geometry().right() - 1, Footer::sideInset);
    shots("update-available");

    // Putting 1.5.0 off must hide the button by itself; the offered choices stay as they were.
    store->later(store->companies().front(), "1.5.0");
    EXPECT_TRUE(waitFor([&] { return update()->isHidden(); }));
}

TEST_F(FooterTest, TheUpdateDotIsDrawnInFullWhileTheLiveDotIsDimmed)
{
    open({acme()});
    store->places.put(QString("acme"), std::vector<PlaceView>{livePlace(true)});
    store->choices.put(QString("acme"), offered({choice("1.5.0")}));
    ASSERT_TRUE(waitFor([&] { return !update()->isHidden() && live()->dot() == Ink::green; }));
    QTest::qWait(50);
    // The middle of each 6-point dot, which sits at the start of its button.
    const auto dotMiddle = [&](QWidget* button) {
        // The whole window is grabbed, not the button, so that a translucent dot is read as
        // blended with the ground behind it. The button's point is therefore mapped to window
        // coordinates; x = 3 is the middle of a dot 6 points wide.
        const QImage shot = window->grab().toImage();
        return shot.pixelColor(button->mapTo(window.get(), QPoint(3, button->height() / 2)));
    };
    const QColor updateDot = dotMiddle(update());
    EXPECT_EQ(updateDot.name(), QColor(0x5B6BFF).name()) << "the update dot is at full opacity";
    const QColor liveDot = dotMiddle(live());
    EXPECT_NE(liveDot.name(), Ink::green.color().name()) << "the Live dot is at 80 % over the ground";
    // The exact blend is left open; the dot only has to differ from full green and still have more
    // green than red.
    EXPECT_GT(liveDot.green(), liveDot.red());
}

TEST_F(FooterTest, EachButtonOpensItsCardASecondPressClosesItAndTheOtherSwitches)
{
    open({acme()});
    store->choices.put(QString("acme"), offered({choice("1.5.0")}));
    ASSERT_TRUE(waitFor([&] { return !update()->isHidden(); }));

    live()->click();
    EXPECT_EQ(view->overlay(), WindowOverlay::live);
    live()->click();
    EXPECT_EQ(view->overlay(), std::nullopt);
    // From here the update button is pressed while the live card is open, with no closing press
    // between. One overlay must replace the other, not merely close it.
    live()->click();
    update()->click();
    EXPECT_EQ(view->overlay(), WindowOverlay::update);
    update()->click();
    EXPECT_EQ(view->overlay(), std::nullopt);
}

TEST_F(FooterTest, WithoutACompanyTheFooterIsAnEmptyRowWithItsInsets)
{
    open({acme()});
    // This is a second footer on the same store and view, so the stage's own footer keeps its
    // company.
    Footer empty(*store, *view);
    empty.setCompany(std::nullopt, std::nullopt);
    EXPECT_TRUE(empty.liveButton()->isHidden());
    EXPECT_TRUE(empty.updateButton()->isHidden());
    // The height must not shrink when both buttons are hidden: the row still counts its 20 points
    // and the inset below.
    EXPECT_EQ(empty.sizeHint().height(), Footer::rowHeight + Footer::bottomInset);
    EXPECT_EQ(Footer::rowHeight, 20);
}

TEST_F(FooterTest, TheLiveCardShowsBothVersionsAndOpensLive)
{
    open({acme()});
    bool closed = false;
    // The card is built before anything is known of Live, so it has to fill in the version and
    // enable its button later, when the place arrives.
    LiveCard card(*store, store->companies().front(), *view, [&] { closed = true; });
    EXPECT_EQ(card.liveValue(), "Not known yet");
    EXPECT_EQ(card.hereValue(), "1.4.0");
    EXPECT_TRUE(card.resetButton()->isHidden()) << "no server in the status";
    EXPECT_FALSE(card.openButton()->isEnabled()) << "no Live address";
    EXPECT_EQ(card.shapeRect().width(), LiveCard::cardWidth);

    PlaceView live = livePlace(true);
    live.appUrl = "https://acme.example/";
    live.studioUrl = "https://studio.acme.example/";
    // The first member is the version the card is expected to show.
    live.verifiedRelease = VerifiedLiveRelease{"1.3.2", "abc", "2026-12-01T10:00:00Z"};
    store->places.put(QString("acme"), std::vector<PlaceView>{live});
    ASSERT_TRUE(waitFor([&] { return card.liveValue() == "1.3.2"; }));
    EXPECT_TRUE(card.openButton()->isEnabled());

    card.openButton()->click();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.front(), QUrl("https://acme.example/")) << "the app address comes first";
    // Opening the address must also call the close callback, which here only sets a flag.
    EXPECT_TRUE(waitFor([&] { return closed; }));
}

TEST_F(FooterTest, TheLiveCardShowsVersionsAsTheyAreEvenWhenTheyLookLikeMarkup)
{
    QJsonObject company = acme();
    company["installed"] = "<b>1.4.0</b>";
    open({company});
    PlaceView live = livePlace(true);
    // Read as markup, this would lose its tags and turn &amp; into a plain ampersand, so any
    // interpretation changes the text.
    live.verifiedRelease = VerifiedLiveRelease{"1.3.2 &amp; <i>rc</i>", "abc", "2026-12-01T10:00:00Z"};
    store->places.put(QString("acme"), std::vector<PlaceView>{live});
    LiveCard card(*store, store->companies().front(), *view, [] {});
    ASSERT_TRUE(waitFor([&] { return card.liveValue() == "1.3.2 &amp; <i>rc</i>"; }));
    card.resize(card.sizeHint());
    card.show();

    QStringList shown;
    // QLabel's text() returns the string it was given, even when it is drawn as rich text.
    // Selecting everything and reading the selection gives what is really displayed: with markup
    // in force, <b>1.4.0</b> would come back as 1.4.0. The interaction flags are needed for Ctrl+A
    // to select in a label.
    for (QLabel* label : card.findChildren<QLabel*>()) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
        shown << label->selectedText();
    }
    EXPECT_TRUE(shown.contains("<b>1.4.0</b>")) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains("1.3.2 &amp; <i>rc</i>")) << shown.join(" | ").toStdString();

    store->choices.put(QString("acme"), offered({choice("1.5.0-<b>rc</b>")}));
    // The update card is built only once the store's facts offer an update, so its message has a
    // version to name.
    ASSERT_TRUE(waitFor([&] { return store->facts(store->companies().front()).update().has_value(); }));
    UpdateCard update(*store, store->companies().front(), [] {});
    update.resize(update.sizeHint());
    update.show();
    auto* text = update.findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(text->selectedText(), "Quorvane 1.5.0-<b>rc</b> is available. A Studio admin installs it on Live.");
}

TEST_F(FooterTest, TheLiveCardOffersTheOwnerPasswordResetOnlyWithAServer)
{
    QJsonObject status = StatusFixture::status({acme()});
    status["servers"] = QJsonArray{QJsonObject{{"id", "s1"}, {"name", "Harbour"}, {"host", "harbour.example"}}};
    engine.on({"status"}, FakeEngine::Reply::json(status));
    open({acme()});
    // The reply is set again after open(), so that the refresh below is sure to read the status
    // with the server in it.
    engine.on({"status"}, FakeEngine::Reply::json(status));
    awaitTask(store->refresh());
    ASSERT_FALSE(store->servers().empty());

    int closes = 0;
    // The overlay is set by hand because this card is not the stage's own. The callback counts the
    // calls and clears the overlay, which lets the test see that the card closes once and that the
    // sheet is there afterwards.
    view->setOverlay(WindowOverlay::live);
    LiveCard card(*store, store->companies().front(), *view, [&] {
        ++closes;
        view->setOverlay(std::nullopt);
    });
    ASSERT_FALSE(card.resetButton()->isHidden());
    EXPECT_EQ(card.resetButton()->text(), "Reset owner password...");
    card.resize(card.sizeHint());
    card.show();
    if (!qEnvironmentVariableIsEmpty("QUORVANE_SHOTS"))
        card.grab().save(qEnvironmentVariable("QUORVANE_SHOTS") + "/live-card-dark.png");
    card.resetButton()->click();
    ASSERT_TRUE(waitFor([&] { return closes == 1; }));
    EXPECT_EQ(view->overlay(), std::nullopt);
    ASSERT_TRUE(view->sheet());
    EXPECT_EQ(view->sheet()->id(), "ownerPassword");
}

TEST_F(FooterTest, TheUpdateCardNamesTheVersionAndOpensTheStudioFirst)
{
    open({acme()});
    // Two versions are offered beside each other; the card must name 1.5.0, not 1.4.1.
    store->choices.put(QString("acme"), offered({choice("1.5.0"), choice("1.4.1")}));
    bool closed = false;
    QWidget host;
    host.resize(440, 620);
    UpdateCard card(*store, store->companies().front(), [&] { closed = true; });
    card.setParent(&host);
    // The top is 580 minus the card's height, so the last row is 579 whatever the height. A card
    // 100 high runs from 480 to 579.
    card.setGeometry(QRect(QPoint(100, 580 - card.sizeHint().height()), card.sizeHint()));
    host.show();
    const int shortHeight = card.height();
    EXPECT_EQ(card.message(), "Quorvane 1.5.0 is available. A Studio admin installs it on Live.");
    // Without an address this card has no button at all, while the live card keeps its button and
    // disables it.
    EXPECT_EQ(card.openButton(), nullptr) << "no address to open";

    PlaceView live = livePlace(true);
    live.appUrl = "https://acme.example/";
    live.studioUrl = "https://studio.acme.example/";
    store->places.put(QString("acme"), std::vector<PlaceView>{live});
    ASSERT_TRUE(waitFor([&] { return card.openButton() != nullptr; }));
    // The button row grows the card upwards; it stays over the bottom of the window.
    EXPECT_GT(card.height(), shortHeight);
    EXPECT_EQ(card.geometry().bottom(), 579);
    if (!qEnvironmentVariableIsEmpty("QUORVANE_SHOTS"))
        card.grab().save(qEnvironmentVariable("QUORVANE_SHOTS") + "/update-card-dark.png");
    card.openButton()->click();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.front(), QUrl("https://studio.acme.example/"));
    EXPECT_TRUE(waitFor([&] { return closed; }));

    // A studio address that does not parse gives way to Live's own.
    live.studioUrl = "not an address";
    store->places.put(QString("acme"), std::vector<PlaceView>{live});
    ASSERT_TRUE(waitFor([&] { return card.link() == QUrl("https://acme.example/"); }));
}

// The versions are set in a monospaced face (tabular digits), and the two buttons of the bottom
// row keep a gap between them.
TEST_F(FooterTest, TheLiveCardsDigitsLineUpAndItsButtonsDoNotTouch)
{
    QJsonObject withServer = StatusFixture::status({acme()});
    withServer["servers"] = QJsonArray{QJsonObject{{"id", "s1"}, {"name", "S1"}, {"host", "s1.example"}}};
    open({acme()});
    engine.on({"status"}, FakeEngine::Reply::json(withServer));
    awaitTask(store->refresh());
    QCoreApplication::processEvents();
    ASSERT_FALSE(store->servers().empty());
    LiveCard card(*store, store->companies().front(), *view, [] {});
    card.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(card.resetButton()->isVisible());
    const QRect reset = card.resetButton()->geometry();
    const QRect open = card.openButton()->geometry();
    // right() is the last column of the left button, so a difference of 8 means 7 free points:
    // with right() at 99 and the next button starting at 107, columns 100 to 106 are empty.
    EXPECT_GE(open.left() - reset.right(), 8) << "Reset owner password... and Open Live touch";
    for (QLabel* label : card.findChildren<QLabel*>()) {
        if (label->text() == card.hereValue()) {
            // QFontInfo tells of the font really in use, where the label's QFont only holds what
            // was asked for.
            EXPECT_TRUE(QFontInfo(label->font()).fixedPitch()) << "the version's digits are not tabular";
        }
    }
    if (!qEnvironmentVariableIsEmpty("QUORVANE_SHOTS")) {
        for (const bool dark : {true, false}) {
            Ink::setDark(dark);
            // The card gets a chance to handle the change of appearance before it is grabbed.
            QCoreApplication::processEvents();
            card.grab().save(qEnvironmentVariable("QUORVANE_SHOTS") + "/live-card-" + (dark ? "dark" : "light") + ".png");
        }
    }
    // The loop ends in the light appearance, which is application-wide, so dark is set again for
    // whatever runs next.
    Ink::setDark(true);
}
