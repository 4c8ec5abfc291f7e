#pragma once

#include "AwaitTask.h"
#include "EngineProcesses.h"
#include "FakeEngine.h"
#include "Ink.h"
#include "LoginStartup.h"
#include "StatusFixture.h"
#include "Store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace ShellTestKit {

// The time is only a ceiling, as long as the engine waits have: a chain of engine commands, each a
// Node.js process, can take well over 10 seconds on a loaded machine.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

inline FakeEngine::Reply statusReply(const std::vector<QJsonObject>& companies)
{
    return FakeEngine::Reply::json(StatusFixture::status(companies));
}

// The message boxes a user sees now.
inline std::vector<QMessageBox*> shownBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

inline QStringList buttonTexts(QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    return texts;
}

inline QAbstractButton* buttonNamed(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Every shell test starts with empty settings, no login item, the dark appearance and nothing
// left on screen by the test before.
class ShellTest : public ::testing::Test {
protected:
    FakeEngine engine;
    std::unique_ptr<Store> store;

    void SetUp() override
    {
        QSettings().clear();
        QSettings().sync();
        QFile::remove(LoginStartup::entryPath());
        Ink::setDark(true);
    }

    // Makes the store as the program does and waits for its first status read.
    Store& start(Store::PointWarmer warm = {})
    {
        store = std::make_unique<Store>(std::move(warm));
        EXPECT_TRUE(engine.waitForCalls({"status"}));
        EXPECT_TRUE(waitFor([&] { return store->statusRefresh.idle() && store->status() && store->pointWarm(); }));
        EXPECT_TRUE(waitFor([&] { return EngineProcesses::commandsProbed(engine); }));
        return *store;
    }

    int calls(const QStringList& words) const { return int(engine.callsOf(words).size()); }

    void TearDown() override
    {
        for (QMessageBox* box : shownBoxes())
            delete box;
        store.reset();
        QSettings().clear();
        QFile::remove(LoginStartup::entryPath());
        Ink::setDark(true);
    }
};

} // namespace ShellTestKit
