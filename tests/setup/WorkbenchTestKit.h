/*
 * Joins a scripted engine to a real Store, so that tests change what the window shows by changing
 * the engine's answers. StatusShape and status() build the JSON, the fixture hands it to the
 * engine, and the store reads it from there. A test calls start() or startWithoutStatus() before
 * anything that uses the store, because the pointer is null until then. Both return only after the
 * first reads have ended, so the test begins from a quiet store.
 */
#pragma once

// A store on the scripted stand-in engine for the workbench and its pages:
//   start(status(companies, servers, developer, frame));
//   showStatus(...);         // the next status read answers this, and one runs now

#include "AwaitTask.h"
#include "EngineProcesses.h"
#include "FakeEngine.h"
#include "Ink.h"
#include "StatusFixture.h"
#include "Store.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString. Failed comparisons then print the quoted text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace WorkbenchKit {

// The host is derived from the id: "lab" gives "lab.example".
inline QJsonObject server(const QString& id, const QString& name)
{
    return QJsonObject{{"id", id}, {"name", name}, {"host", id + ".example"}};
}

struct StatusShape {
    // The defaults let a test write only the leading parts: {{acme}, {}, true} is one company, no
    // servers, developer mode on.
    StatusShape(std::vector<QJsonObject> companies = {}, std::vector<QJsonObject> servers = {}, bool developer = false,
                std::optional<QString> frame = std::nullopt, std::optional<QString> frameVersion = std::nullopt)
        : companies(std::move(companies)), servers(std::move(servers)), developer(developer), frame(std::move(frame)),
          frameVersion(std::move(frameVersion))
    {
    }
    std::vector<QJsonObject> companies;
    std::vector<QJsonObject> servers;
    bool developer = false;
    std::optional<QString> frame;
    std::optional<QString> frameVersion;
};

inline QJsonObject status(const StatusShape& shape)
{
    QJsonObject s = StatusFixture::status(shape.companies);
    QJsonArray servers;
    for (const QJsonObject& one : shape.servers)
        servers.append(one);
    // With no servers, the key stays as StatusFixture::status left it.
    if (!shape.servers.empty())
        s["servers"] = servers;
    // Written for false as well as true, whereas an unset frame or frameVersion is not written at
    // all.
    s["quickLookAllowed"] = shape.developer;
    if (shape.frame)
        s["frame"] = *shape.frame;
    if (shape.frameVersion)
        s["frameVersion"] = *shape.frameVersion;
    return s;
}

// The time is only a ceiling: every engine call is a Node.js process, slow on a loaded machine.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

inline void settle()
{
    // Handles only events already waiting, so it suits updates inside the process. Engine answers
    // need waitFor. The second pass takes what the first may have left queued.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class Test : public ::testing::Test {
protected:
    // Declared before the store, so it outlives it.
    FakeEngine engine;
    std::unique_ptr<Store> store;

    Store& start(const QJsonObject& answer)
    {
        // Answers are scripted before the Store is made, because making it already sets off these
        // calls.
        engine.on({"which-commands"}, FakeEngine::Reply::error(QStringLiteral("tavrel knows status, log and start.")));
        engine.on({"status"}, FakeEngine::Reply::json(answer));
        return startStore();
    }

    // A store whose status read fails, so it never has a status.
    Store& startWithoutStatus()
    {
        engine.on({"which-commands"}, FakeEngine::Reply::error(QStringLiteral("tavrel knows status.")));
        engine.on({"status"}, FakeEngine::Reply::error(QStringLiteral("The engine is not set up.")));
        store = std::make_unique<Store>();
        EXPECT_TRUE(engine.waitForCalls({"status"}));
        // Waits for a message here, since a status never comes.
        EXPECT_TRUE(waitFor([&] { return store->message().has_value() && store->statusRefresh.idle(); }));
        EXPECT_TRUE(waitFor([&] { return EngineProcesses::commandsProbed(engine); }));
        settle();
        return *store;
    }

    void showStatus(const QJsonObject& answer)
    {
        // The new answer has to be in place before the refresh asks for it. The store must already
        // be started.
        engine.on({"status"}, FakeEngine::Reply::json(answer));
        awaitTask(store->refresh());
        settle();
    }

    int calls(const QStringList& words) const { return int(engine.callsOf(words).size()); }

    void SetUp() override { Ink::setDark(true); }
    void TearDown() override
    {
        // Ends the store while the engine is still there, and the next line undoes any look the
        // test has set.
        store.reset();
        Ink::setDark(true);
    }

private:
    Store& startStore()
    {
        store = std::make_unique<Store>();
        // The steps go from the call being made, to its answer being taken in, to the command
        // probe being over. They use EXPECT because ASSERT can't be used in a function that
        // returns a value.
        EXPECT_TRUE(engine.waitForCalls({"status"}));
        EXPECT_TRUE(waitFor([&] { return store->status().has_value() && store->statusRefresh.idle(); }));
        EXPECT_TRUE(waitFor([&] { return EngineProcesses::commandsProbed(engine); }));
        settle();
        return *store;
    }
};

} // namespace WorkbenchKit
