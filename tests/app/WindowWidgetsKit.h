#pragma once

// A store on the scripted stand-in engine for the title bar, the menus, the tray and the grid:
//   start({StatusFixture::company("acme", "running")});
//   showStatus({...});           // the next status read answers this, and one runs now
// The engine knows every optional command unless a test says otherwise.

#include "AwaitTask.h"
#include "EngineProcesses.h"
#include "FakeEngine.h"
#include "Ink.h"
#include "StatusFixture.h"
#include "Store.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace WindowPieces {

// Lengthens the double-click interval while it lives, so two clicks a test means as one double
// click stay one on a machine that stalls between them.
struct SlowDoubleClick {
    SlowDoubleClick() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(5000); }
    ~SlowDoubleClick() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(before); }
    SlowDoubleClick(const SlowDoubleClick&) = delete;
    SlowDoubleClick& operator=(const SlowDoubleClick&) = delete;
    const int before = QGuiApplication::styleHints()->mouseDoubleClickInterval();
};

inline FakeEngine::Reply statusReply(const std::vector<QJsonObject>& companies)
{
    return FakeEngine::Reply::json(StatusFixture::status(companies));
}

// The time is only a ceiling, as long as the engine waits have: a chain of engine commands, each a
// Node.js process, can take well over 10 seconds on a loaded machine.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

// A press and release in the middle of a widget, as a user clicks it.
inline void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Lets the store's one change signal of this turn reach the views.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

inline QJsonObject deviceCompany(const QString& id, const QString& state)
{
    QJsonObject c = StatusFixture::company(id, state);
    c["companyDataOnly"] = true;
    return c;
}

class PiecesTest : public ::testing::Test {
protected:
    FakeEngine engine;
    std::unique_ptr<Store> store;

    // Makes the store as the program does and waits for its first status read.
    Store& start(const std::vector<QJsonObject>& companies,
                 const QString& known = QStringLiteral("tavrel knows changes, publish-live, get-live, try-change and try-request."))
    {
        engine.on({"which-commands"}, FakeEngine::Reply::error(known));
        engine.on({"status"}, statusReply(companies));
        store = std::make_unique<Store>();
        EXPECT_TRUE(engine.waitForCalls({"status"}));
        EXPECT_TRUE(waitFor([&] { return store->status().has_value() && store->statusRefresh.idle(); }));
        EXPECT_TRUE(waitFor([&] { return EngineProcesses::commandsProbed(engine); }));
        QCoreApplication::processEvents();
        return *store;
    }

    // The same with a whole status answer of the test's own (servers, frame …).
    Store& startWith(const QJsonObject& status,
                     const QString& known = QStringLiteral("tavrel knows changes, publish-live, get-live, try-change and try-request."))
    {
        engine.on({"which-commands"}, FakeEngine::Reply::error(known));
        engine.on({"status"}, FakeEngine::Reply::json(status));
        store = std::make_unique<Store>();
        EXPECT_TRUE(engine.waitForCalls({"status"}));
        EXPECT_TRUE(waitFor([&] { return store->status().has_value() && store->statusRefresh.idle(); }));
        EXPECT_TRUE(waitFor([&] { return EngineProcesses::commandsProbed(engine); }));
        QCoreApplication::processEvents();
        return *store;
    }

    // The engine's status from now on, read at once.
    void showStatus(const std::vector<QJsonObject>& companies)
    {
        engine.on({"status"}, statusReply(companies));
        awaitTask(store->refresh());
        QCoreApplication::processEvents();
    }

    int calls(const QStringList& words) const { return int(engine.callsOf(words).size()); }

    void SetUp() override { Ink::setDark(true); }
    void TearDown() override
    {
        store.reset();
        Ink::setDark(true);
    }
};

} // namespace WindowPieces
