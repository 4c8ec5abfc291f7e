#pragma once

#include "AwaitTask.h"
#include "FakeEngine.h"
#include "StatusFixture.h"
#include "Store.h"
#include "StoreMaker.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

// A store that reads its companies from the scripted engine, as the program's store does, for
// asking what it derives of one company.
class CompanyStoreTest : public ::testing::Test {
protected:
    FakeEngine engine;
    std::unique_ptr<Store> store;

    void SetUp() override
    {
        engine.on({"status"}, FakeEngine::Reply::json(StatusFixture::status({})));
        store = makeStore();
        ASSERT_TRUE(engine.waitForCalls({"status"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return store->statusRefresh.idle(); }, 30000));
    }

    void TearDown() override { store.reset(); }

    // Lets the engine report this company alone and reads the status; gives the company as the
    // store now holds it, or none when the read did not take it.
    std::optional<Company> report(const QJsonObject& company)
    {
        engine.on({"status"}, FakeEngine::Reply::json(StatusFixture::status({company})));
        awaitTask(store->refresh());
        if (store->companies().size() != 1)
            return std::nullopt;
        return store->companies().front();
    }

    // Forgets what earlier cases left in the store's per-company fields.
    void clearCompanyFields()
    {
        store->places = {};
        store->choices = {};
        store->changes = {};
        store->trials = {};
        store->localAccess = {};
        store->localReadings = {};
        store->connecting = {};
        store->connectProblems = {};
        store->startRequests = {};
        store->stopRequests = {};
        store->restartRequests = {};
    }

    // An access reading as the device access read takes it: the reading and its shown word.
    void readAccess(const QString& id, const QString& state, std::optional<QString> draftState = std::nullopt)
    {
        LocalAccessReading reading;
        reading.state = state;
        reading.draftState = std::move(draftState);
        store->localReadings.put(id, reading);
        store->localAccess.put(id, reading.shown());
    }
};

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
