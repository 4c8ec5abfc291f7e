/*
 * Tests how a request for a page sheet becomes a widget, and which request the widget's buttons
 * make next. The fixture routes a request for a company and records closes and follow-up requests,
 * and the tests cast the inner view to the sheet they expect before reading its words. Facts are
 * put in the store under the company's code and have to reach a sheet that is already open, so
 * those checks wait. The last test drives the host that shows a view in a dialog over a window.
 */
#include "SheetsTestKit.h"

#include "LocalDeviceAccessSheet.h"
#include "OwnerPasswordRecoverySheet.h"
#include "PageSheetView.h"
#include "PublishSheet.h"
#include "RunSheet.h"
#include "SheetHost.h"
#include "UpdateSheet6.h"

#include <QDialog>

using namespace SheetsTestKit;

namespace {

class RouterTest : public SheetTest {
protected:
    int closes = 0;
    // The follow-up requests in the order they came. Nothing opens them by itself; a test that
    // wants the next sheet routes the entry.
    std::vector<PageSheet> opened;

    // make() returns a plain pointer, which the unique_ptr takes over. Both callbacks hold this
    // fixture, so the view must go first.
    std::unique_ptr<PageSheetView> route(const PageSheet& sheet, const Company& company)
    {
        return std::unique_ptr<PageSheetView>(PageSheetView::make(
            *store, sheet, company, [this] { ++closes; }, [this](PageSheet next) { opened.push_back(next); }));
    }
};

} // namespace

TEST_F(RouterTest, BothWayBackFormsSendTheSameWordsAndWordTheirVersion)
{
    const Company* acme = openStore();
    ASSERT_TRUE(acme);
    // The flag decides the wording alone: true words it as taking back a publish, false as going
    // back to a version. The command words must come out the same for both.
    auto publish = route(PageSheet::wayBack("2.0.0", true, QString("Your data stays.")), *acme);
    auto update = route(PageSheet::wayBack("1.3.0", false, std::nullopt), *acme);
    ASSERT_TRUE(publish && update);
    auto* takeBack = qobject_cast<RunSheet*>(publish->view());
    auto* goBack = qobject_cast<RunSheet*>(update->view());
    ASSERT_TRUE(takeBack && goBack);
    EXPECT_EQ(takeBack->args(), QStringList({"revert-live", "acme", "--lose-data-since-update"}));
    EXPECT_EQ(goBack->args(), takeBack->args());

    EXPECT_EQ(takeBack->card()->title(), "Take back the last publish");
    // The publish form is given 2.0.0 as well but must not name it, whereas the update form names
    // its version in title, text and button.
    EXPECT_FALSE(takeBack->card()->text()->contains("2.0.0"));
    EXPECT_EQ(buttons(*takeBack), QStringList({"Cancel", "Take it back"}));
    EXPECT_EQ(goBack->card()->title(), "Go back to 1.3.0");
    EXPECT_EQ(goBack->card()->text(),
              QString("Live and this computer return to Quorvane 1.3.0. Everything entered on Live since the update is lost."));
    EXPECT_EQ(buttons(*goBack), QStringList({"Cancel", "Go back to 1.3.0"}));
}

TEST_F(RouterTest, LiveStateTextCountsWhatLiveHasNewer)
{
    EXPECT_EQ(PageSheetView::getLiveText(std::nullopt),
              "What Live has now comes to this computer. Your work here stays.");
    EXPECT_EQ(PageSheetView::getLiveText(side(1, {})),
              "1 process published from another computer come to this computer. Your work here stays.");
    // A time that cannot be read as a date leaves the time phrase out, so the sentence reads like
    // the one above that has no time at all.
    EXPECT_EQ(PageSheetView::getLiveText(side(3, {}, QString("not a date"))),
              "3 processes published from another computer come to this computer. Your work here stays.");
    ChangeSide dated = side(2, {});
    dated.since = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QString text = PageSheetView::getLiveText(dated);
    // Only the start is compared, because what follows "today" depends on when the test runs.
    EXPECT_TRUE(text.startsWith("2 processes published from another computer today ")) << text.toStdString();

    const Company* acme = openStore();
    ASSERT_TRUE(acme);
    // Put in the store before routing, so the very first text already counts Live's one process.
    store->changes.put(QStringLiteral("acme"), ChangesState::value(ChangesAnswer{"behind", {}, side(1, {}), {}, {}}));
    auto getLive = route(PageSheet::getLive(), *acme);
    auto* run = qobject_cast<RunSheet*>(getLive->view());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->card()->title(), "Get Live's state");
    EXPECT_EQ(run->args(), QStringList({"get-live", "acme"}));
    EXPECT_EQ(run->card()->text(),
              QString("1 process published from another computer come to this computer. Your work here stays."));
    // The text follows the store's facts while the sheet is open.
    store->changes.put(QStringLiteral("acme"), ChangesState::value(ChangesAnswer{"same", {}, {}, {}, {}}));
    ASSERT_TRUE(waitFor([&] {
        return run->card()->text() == QString("What Live has now comes to this computer. Your work here stays.");
    }));
}

TEST_F(RouterTest, ThePublishSheetTurnsIntoLiveStateOrTheUpdateOnlyWhenOffered)
{
    const Company* acme = openStore();
    ASSERT_TRUE(acme);
    // The engine offers the update while the store holds no version choices yet. The button
    // therefore appears, but with no version to ask for, its click must open nothing.
    engine.on({"publish-live", "acme"}, FakeEngine::Reply::json(result(false, {{"offer", "update-live"}})));
    auto router = route(PageSheet::publish(), *acme);
    auto* publish = qobject_cast<PublishSheet*>(router->view());
    ASSERT_TRUE(publish);
    button(*publish, "Publish to Live")->click();
    ASSERT_TRUE(waitFor([&] { return button(*publish, "Update…"); }));
    button(*publish, "Update…")->click();
    EXPECT_TRUE(opened.empty());

    VersionChoices choices;
    choices.live = "1.4.0";
    choices.choices = {version("1.5.0")};
    store->choices.put(QStringLiteral("acme"), choices);
    // The router hands the sheet the store's facts once the store tells of the change.
    ASSERT_TRUE(waitFor([&] {
        // Clicked again on each poll, since the sheet may still hold the old facts. The polling
        // ends with the first request, which is why exactly one is expected below.
        button(*publish, "Update…")->click();
        return !opened.empty();
    }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], PageSheet::update(version("1.5.0")));

    auto update = route(opened[0], *acme);
    ASSERT_TRUE(qobject_cast<UpdateSheet6*>(update->view()));
}

TEST_F(RouterTest, AccessAndOwnerPasswordRequestsGetTheirSheetsAndARequestWithoutOneIsCleared)
{
    const Company* acme = openStore();
    ASSERT_TRUE(acme);
    auto access = route(PageSheet::connectTestCopy(), *acme);
    ASSERT_TRUE(access);
    EXPECT_TRUE(qobject_cast<LocalDeviceAccessSheet*>(access->view()));
    auto owner = route(PageSheet::ownerPassword(), *acme);
    ASSERT_TRUE(owner);
    EXPECT_TRUE(qobject_cast<OwnerPasswordRecoverySheet*>(owner->view()));

    QWidget window;
    window.resize(440, 620);
    window.show();
    std::optional<PageSheet> asked;
    int sets = 0;
    // The host does not keep the request itself but reports changes through this callback. The
    // test plays the owner: it stores the value and passes it to the next refresh.
    SheetHost host(*store, &window, [&](std::optional<PageSheet> sheet) {
        asked = std::move(sheet);
        ++sets;
    });
    // No company to show it for: nothing is presented, and the request goes.
    asked = PageSheet::connectTestCopy();
    host.refresh(asked, nullptr);
    // The clearing is awaited rather than read straight after refresh(), as it may come later from
    // the event loop.
    ASSERT_TRUE(waitFor([&] { return sets == 1; }));
    EXPECT_EQ(asked, std::nullopt);
    EXPECT_FALSE(host.dialog());

    // A second ask works the same way, and a sheet with a view is shown over the window.
    asked = PageSheet::getLive();
    host.refresh(asked, acme);
    ASSERT_TRUE(host.dialog());
    EXPECT_TRUE(host.dialog()->isVisible());
    EXPECT_TRUE(host.dialog()->findChild<RunSheet*>());
    button(*host.dialog(), "Cancel")->click();
    // Cancel has to clear the request within the click. The refresh with the now empty request
    // must then leave no dialog.
    EXPECT_EQ(asked, std::nullopt);
    host.refresh(asked, acme);
    EXPECT_FALSE(host.dialog());
}
