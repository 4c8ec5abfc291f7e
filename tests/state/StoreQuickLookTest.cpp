/*
 * Checks the switch that turns a setting on through the engine, both by calling the store and
 * through the switch's own functions. The setting starts from the status, and a change is sent as
 * a separate command whose answer decides the new value. While a change is pending the switch is
 * disabled and shows a spinner. Status reads and changes can overlap, so several tests hold
 * replies back to fix their order.
 */
#include "DeveloperModeSwitch.h"
#include "StoreTestKit.h"

using namespace StoreTestKit;

namespace {

const QStringList statusWords{"status"};
const QStringList turnOn{"try-change", "--quick-look", "on"};

FakeEngine::Reply statusWithQuickLook(std::optional<bool> allowed)
{
    QJsonObject status = StatusFixture::status({StatusFixture::company("acme")});
    // With no value the key is left out, which the store treats as a setting it cannot read, not
    // as false.
    if (allowed)
        status["quickLookAllowed"] = *allowed;
    return FakeEngine::Reply::json(status);
}

} // namespace

class QuickLookSwitch : public StoreTest {};

TEST_F(QuickLookSwitch, DisabledWithoutProblemBeforeTheFirstStatus)
{
    // Held back for the whole test: an absent status must not be reported as a problem.
    engine.on(statusWords, FakeEngine::Reply().waitFor("status"));
    store = makeStore();
    EXPECT_FALSE(store->developerMode());
    EXPECT_FALSE(DeveloperModeSwitch::enabled(*store));
    EXPECT_EQ(store->developerModeProblem(), std::nullopt);
}

TEST_F(QuickLookSwitch, AStatusWithoutTheSettingGivesTheProblemSentence)
{
    engine.on(statusWords, statusWithQuickLook(std::nullopt));
    start();
    EXPECT_FALSE(DeveloperModeSwitch::enabled(*store));
    EXPECT_EQ(store->developerModeProblem(), "This Launcher cannot read the Quick look setting.");
}

TEST_F(QuickLookSwitch, TurningOnTakesTheEnginesAnswer)
{
    engine.on(statusWords, statusWithQuickLook(false));
    // The engine answers false to a request for on, so a store that simply kept the requested
    // value would fail the checks below.
    engine.on(turnOn, FakeEngine::Reply::json(QJsonObject{{"quickLook", false}}));
    start();
    ASSERT_TRUE(DeveloperModeSwitch::enabled(*store));

    awaitTask(store->setDeveloperMode(true));
    ASSERT_EQ(calls(turnOn), 1);
    EXPECT_EQ(store->quickLookAllowed(), false);
    EXPECT_FALSE(DeveloperModeSwitch::isOn(*store));
    EXPECT_EQ(store->developerModeProblem(), std::nullopt);
    EXPECT_FALSE(store->quickLookSettingPending());
}

TEST_F(QuickLookSwitch, WritingTwiceQuicklySendsOneCommand)
{
    engine.on(statusWords, statusWithQuickLook(false));
    engine.on(turnOn, FakeEngine::Reply().waitFor("engine").line(QJsonObject{{"quickLook", true}}));
    start();

    // The change counts as pending as soon as flip() returns, which is how the second flip can be
    // ignored before the engine has answered.
    DeveloperModeSwitch::flip(*store, true);
    EXPECT_TRUE(DeveloperModeSwitch::showsSpinner(*store));
    EXPECT_FALSE(DeveloperModeSwitch::enabled(*store));
    // The switch keeps showing the old value until the engine answers.
    EXPECT_FALSE(DeveloperModeSwitch::isOn(*store));
    DeveloperModeSwitch::flip(*store, true);
    ASSERT_TRUE(engine.waitForCalls(turnOn));
    engine.release("engine");
    ASSERT_TRUE(waitFor([&] { return !store->quickLookSettingPending(); }));
    EXPECT_TRUE(store->developerMode());
    EXPECT_EQ(calls(turnOn), 1);
}

TEST_F(QuickLookSwitch, AFailedChangeKeepsTheOldValueAndShowsTheEnginesText)
{
    engine.on(statusWords, statusWithQuickLook(false));
    // The second reply is held so the test can see the old problem vanish when the change starts,
    // not when it succeeds.
    engine.onCalls(turnOn, {FakeEngine::Reply::error("Quick look is locked."),
                               FakeEngine::Reply().waitFor("second").line(QJsonObject{{"quickLook", true}})});
    start();

    awaitTask(store->setDeveloperMode(true));
    EXPECT_EQ(store->quickLookAllowed(), false);
    EXPECT_EQ(store->developerModeProblem(), "Quick look is locked.");

    // Shown until the next change starts.
    const auto next = track(store->setDeveloperMode(true));
    EXPECT_EQ(store->developerModeProblem(), std::nullopt);
    engine.release("second");
    ASSERT_TRUE(waitFor([&] { return *next; }));
    EXPECT_TRUE(store->developerMode());
}

TEST_F(QuickLookSwitch, AStatusReadThatBeganBeforeTheChangeLeavesTheSettingAlone)
{
    // The replies serve start(), the read that is overtaken by the change, and the read made after
    // it. All say false, so a true value can come only from the change.
    engine.onCalls(statusWords, {statusWithQuickLook(false), statusWithQuickLook(false).waitFor("old"),
                                    statusWithQuickLook(false)});
    engine.on(turnOn, FakeEngine::Reply::json(QJsonObject{{"quickLook", true}}));
    start();

    const auto oldRead = track(store->refresh());
    ASSERT_TRUE(engine.waitForCalls(statusWords, 2));
    // The change starts and finishes while the older read is still open. When that read then
    // delivers its false, it must not undo the true.
    awaitTask(store->setDeveloperMode(true));
    EXPECT_TRUE(store->developerMode());
    engine.release("old");
    ASSERT_TRUE(waitFor([&] { return *oldRead; }));
    EXPECT_TRUE(store->developerMode());

    // The first read that begins after the change is trusted again.
    awaitTask(store->refresh());
    // False again shows that the status is ignored for the overtaken read and not for good.
    EXPECT_FALSE(store->developerMode());
}
