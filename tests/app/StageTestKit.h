#pragma once

#include "AwaitTask.h"
#include "CompanyStage.h"
#include "DesktopApps.h"
#include "DesktopOpener.h"
#include "EngineProcesses.h"
#include "FakeApps.h"
#include "FakeClipboard.h"
#include "FakeEngine.h"
#include "FakeOpener.h"
#include "FakeSchemeHandlers.h"
#include "FakeTerminal.h"
#include "Clipboard.h"
#include "Ink.h"
#include "LauncherViewState.h"
#include "SchemeHandlers.h"
#include "StatusFixture.h"
#include "Store.h"
#include "TerminalRunner.h"
#include "PointSwitch.h"
#include "WindowGround.h"

#include <QAbstractButton>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QSettings>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace StageTestKit {

// The time is only a ceiling, as long as the engine waits have: a chain of engine commands, each a
// Node.js process, can take well over 10 seconds on a loaded machine.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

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

// A main window's page as the program builds it: the store reads its companies from the scripted
// engine, the stage lies over the window's ground at the window's size, and every desktop
// service is a fake, so nothing on the test machine opens.
class StageTest : public ::testing::Test {
protected:
    FakeEngine engine;
    FakeOpener opener;
    FakeApps apps;
    FakeSchemeHandlers schemes;
    FakeClipboard clipboard;
    FakeTerminal terminal;
    std::unique_ptr<Store> store;
    std::unique_ptr<QWidget> window;
    LauncherViewState* view = nullptr;
    CompanyStage* stage = nullptr;
    QStringList openedWindows;

    void SetUp() override
    {
        Ink::setDark(true);
        DesktopOpener::setCurrent(&opener);
        DesktopApps::setCurrent(&apps);
        SchemeHandlers::setCurrent(&schemes);
        Clipboard::setCurrent(&clipboard);
        TerminalRunner::setCurrent(&terminal);
        QSettings().remove("codingAgent");
        QSettings().remove("later.acme");
    }

    void TearDown() override
    {
        window.reset();
        // Let every engine still running end before the next test.
        store.reset();
        DesktopOpener::setCurrent(nullptr);
        DesktopApps::setCurrent(nullptr);
        SchemeHandlers::setCurrent(nullptr);
        Clipboard::setCurrent(nullptr);
        TerminalRunner::setCurrent(nullptr);
        Ink::setDark(true);
    }

    // Makes the store after the scenario is written, waits for its first status read, and shows
    // the stage of the current company.
    void open(const std::vector<QJsonObject>& companies)
    {
        engine.on({"status"}, statusReply(companies));
        store = std::make_unique<Store>();
        ASSERT_TRUE(engine.waitForCalls({"status"}));
        ASSERT_TRUE(waitFor([&] { return store->statusRefresh.idle() && store->pointWarm() && store->current(); }));
        ASSERT_TRUE(waitFor([&] { return EngineProcesses::commandsProbed(engine); }));
        window = std::make_unique<QWidget>();
        window->setFixedSize(440, 620);
        auto* ground = new WindowGround(window.get());
        ground->setGeometry(0, 0, 440, 620);
        view = new LauncherViewState(std::nullopt, window.get());
        stage = new CompanyStage(*store, *view, [this](const QString& id) { openedWindows << id; }, window.get());
        stage->setGeometry(0, 0, 440, 620);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The engine reports these companies from now on; returns after a status read that saw them.
    void report(const std::vector<QJsonObject>& companies)
    {
        engine.on({"status"}, statusReply(companies));
        awaitTask(store->refresh());
        QTest::qWait(0);
    }

    bool wordIs(const QString& word, int milliseconds = 30000)
    {
        return waitFor([&] { return stage->wordText() == word; }, milliseconds);
    }

    QPoint pointCentre() const { return QPoint(180, 180); }

    void clickPoint() { QTest::mouseClick(stage->point(), Qt::LeftButton, Qt::NoModifier, pointCentre()); }

    // Presses the point for longer than a hold takes, then lets go. A loaded machine can fall
    // behind the hold's ticks, so the press lasts until the hold has completed.
    void holdPoint(int milliseconds = 1400)
    {
        QTest::mousePress(stage->point(), Qt::LeftButton, Qt::NoModifier, pointCentre());
        QTest::qWait(milliseconds);
        EXPECT_TRUE(waitFor([&] { return stage->point()->logic().spent(); })) << "the hold did not complete";
        QTest::mouseRelease(stage->point(), Qt::LeftButton, Qt::NoModifier, pointCentre());
    }

    int calls(const QStringList& words) const { return int(engine.callsOf(words).size()); }

    QStringList titles() const
    {
        QStringList out;
        for (QAbstractButton* button : stage->actionButtons())
            out << (button->text().isEmpty() ? button->accessibleName() : button->text());
        return out;
    }

    // Writes what the window shows to QUORVANE_SHOTS/<name>-<appearance>.png, in both
    // appearances, when that folder is set: for a person to look at, never compared.
    void shots(const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        for (const bool dark : {false, true}) {
            Ink::setDark(dark);
            QTest::qWait(400);
            window->grab().save(folder + "/" + name + (dark ? "-dark.png" : "-light.png"));
        }
        Ink::setDark(true);
    }
};

} // namespace StageTestKit
