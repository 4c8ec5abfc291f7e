/*
 * Builds stores against a scripted engine and checks what they hold at the start, how they
 * announce changes and what happens when they are destroyed early. Replies are registered before
 * the store is made, since it begins asking the engine by itself. Replies with a waitFor name stay
 * back until released, which lets a test look at the store in between.
 */
#include "AppUpdate.h"
#include "StoreTestKit.h"

#include <QCoreApplication>
#include <QSignalSpy>

using namespace StoreTestKit;

namespace {

QJsonObject withServers(QJsonObject status, const QJsonArray& servers)
{
    status["servers"] = servers;
    return status;
}

} // namespace

class StoreCreation : public StoreTest {};

TEST_F(StoreCreation, ProbesTheCommandsThenReadsTheStatus)
{
    engine.on({"status"}, statusReply({StatusFixture::company("acme"), StatusFixture::company("bolt")}));
    start();

    const std::vector<FakeEngine::Call> all = engine.calls();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].words, QStringList{"which-commands"});
    EXPECT_EQ(all[1].words, QStringList{"status"});
    ASSERT_EQ(store->companies().size(), 2u);
    EXPECT_EQ(store->selected(), "acme");
    ASSERT_NE(store->current(), nullptr);
    EXPECT_EQ(store->current()->id, "acme");
    EXPECT_FALSE(store->message());
}

TEST_F(StoreCreation, WithoutStatusThereAreNoCompaniesAndNoCurrent)
{
    // This reply is not released, so the checks see the store as it is before an answer.
    engine.on({"status"}, FakeEngine::Reply().waitFor("status"));
    store = makeStore();
    EXPECT_TRUE(store->companies().empty());
    EXPECT_EQ(store->current(), nullptr);
    EXPECT_TRUE(store->servers().empty());
}

TEST_F(StoreCreation, CurrentFallsBackToTheFirstCompanyAndServersFollowTheStatus)
{
    const QJsonArray servers{QJsonObject{{"id", "s1"}, {"name", "One"}, {"host", "one.example"}, {"gate", QJsonValue()}}};
    // The first reply serves start() and has no servers; the second serves the explicit refresh
    // and brings one.
    engine.onCalls({"status"},
        {statusReply({StatusFixture::company("acme")}),
            FakeEngine::Reply::json(withServers(StatusFixture::status({StatusFixture::company("acme")}), servers))});
    start();
    EXPECT_TRUE(store->servers().empty());

    // No company has this id, so current() has to fall back instead of returning null.
    store->selected = QString("gone");
    EXPECT_EQ(store->current()->id, "acme");

    awaitTask(store->refresh());
    ASSERT_EQ(store->servers().size(), 1u);
    EXPECT_EQ(store->servers().front().host, "one.example");
    EXPECT_FALSE(store->servers().front().gate);
    EXPECT_EQ(Store::serverTag("s1"), "server:s1");
}

TEST_F(StoreCreation, PointIsWarmOnceTheWarmUpReports)
{
    std::function<void()> report;
    // The callback is kept instead of called, so the test decides when the warm-up ends.
    store = makeStore([&](std::function<void()> done) { report = std::move(done); });
    ASSERT_TRUE(report);
    // Turning the event loop shows that time alone does not make the point warm; the report does.
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->pointWarm());
    report();
    EXPECT_TRUE(store->pointWarm());

    // A report that finds the store gone does nothing.
    std::function<void()> late;
    auto other = makeStore([&](std::function<void()> done) { late = std::move(done); });
    other.reset();
    late();
}

TEST_F(StoreCreation, PointIsWarmWithoutAnythingToPrepare)
{
    store = makeStore();
    EXPECT_TRUE(waitFor([&] { return store->pointWarm(); }, 1000));
}

TEST_F(StoreCreation, AssignmentsInOneTurnGiveOneChange)
{
    start();
    QSignalSpy changed(store.get(), &Store::changed);
    // Four writes to three fields, one a duplicate insert, leave a single signal waiting for the
    // next turn of the event loop. That is why the count is still 0 before processEvents() and 1
    // after it.
    store->message = QString("One");
    store->busy.insert(QString("acme"));
    store->busy.insert(QString("acme"));
    store->showingAll = false;
    EXPECT_EQ(changed.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    // Unpublished fields change silently.
    store->loadingPlaces.insert("acme");
    store->lastAsked = QDateTime::currentDateTimeUtc();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(StoreCreation, ThisVersionIsTheApplicationsOwn)
{
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(AppUpdate::thisVersion(), "");
    QCoreApplication::setApplicationVersion("2.3.1");
    EXPECT_EQ(AppUpdate::thisVersion(), "2.3.1");
    // The version belongs to the whole process, so it is emptied again for the tests that run
    // later.
    QCoreApplication::setApplicationVersion(QString());
}

TEST_F(StoreCreation, AnswersThatArriveAfterTheStoreIsGoneAreDropped)
{
    engine.on({"status"}, FakeEngine::Reply().waitFor("status").line(StatusFixture::status({})));
    engine.on({"places", "acme"}, FakeEngine::Reply().waitFor("places").line(QJsonObject{{"places", QJsonArray{}}}));
    store = makeStore();
    // Both calls must have reached the engine before the store is destroyed; otherwise no answer
    // would be on its way.
    ASSERT_TRUE(engine.waitForCalls({"status"}));
    const auto read = track(store->refresh());
    const auto places = track(store->loadPlaces("acme"));
    ASSERT_TRUE(engine.waitForCalls({"places", "acme"}));
    store.reset();

    engine.release("status");
    engine.release("places");
    // The two coroutines outlive the store, so they have to run to their end without using it.
    EXPECT_TRUE(waitFor([&] { return *read && *places; }));
}
