#pragma once

#include "AwaitTask.h"
#include "FakeEngine.h"
#include "StatusFixture.h"
#include "Store.h"
#include "StoreMaker.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace StoreTestKit {

inline QCoro::Task<> markEnd(QCoro::Task<> task, std::shared_ptr<bool> ended)
{
    co_await std::move(task);
    *ended = true;
}

// Starts watching a running operation: the flag turns true when it has returned.
inline std::shared_ptr<bool> track(QCoro::Task<> task)
{
    auto ended = std::make_shared<bool>(false);
    markEnd(std::move(task), ended);
    return ended;
}

// A ceiling, not a pause: generous, since each engine call is a process of its own.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

inline FakeEngine::Reply statusReply(const std::vector<QJsonObject>& companies)
{
    return FakeEngine::Reply::json(StatusFixture::status(companies));
}

// A store made after the scenario is written, as the program makes it at start: the command
// probe and a first status read run at once.
class StoreTest : public ::testing::Test {
protected:
    FakeEngine engine;
    std::unique_ptr<Store> store;

    // Makes the store and waits until its start task has read the status once.
    Store& start()
    {
        store = makeStore();
        EXPECT_TRUE(engine.waitForCalls({"status"}));
        EXPECT_TRUE(waitFor([&] { return store->statusRefresh.idle(); }));
        return *store;
    }

    int calls(const QStringList& words) const { return int(engine.callsOf(words).size()); }

    void TearDown() override
    {
        // The store goes before the stand-in engine, which then lets every waiting engine end.
        store.reset();
    }
};

} // namespace StoreTestKit
