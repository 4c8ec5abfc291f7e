/*
 * Lets sheet tests read what a shown sheet holds, build the events and change data an engine would
 * report, and run a store against a scripted engine. A test calls openStore, which registers the
 * status reply before it makes the Store, then waits until the company is listed and the command
 * probe is done. The readers look at the widgets as they are at the moment of the call, so events
 * have to run before a change can be read. TearDown drops the store first and then waits for the
 * engine processes to end.
 */
#pragma once

#include "AwaitTask.h"
#include "Capsule6.h"
#include "CompanyFacts.h"
#include "EngineProcesses.h"
#include "FakeEngine.h"
#include "Ink.h"
#include "Json.h"
#include "SheetCard.h"
#include "SheetText.h"
#include "StatusFixture.h"
#include "Store.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Has to stay in the global namespace, where QString lives, because GoogleTest finds it by
// argument-dependent lookup. Failure messages then show readable text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace SheetsTestKit {

inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

// The labels of the buttons a sheet shows now, left to right.
inline QStringList buttons(const QWidget& sheet)
{
    QStringList labels;
    const ButtonRow* row = sheet.findChild<ButtonRow*>();
    if (!row)
        return labels;
    for (QWidget* w : row->shown())
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            labels << b->text();
    return labels;
}

// Searches what the button row shows now, so a hidden button counts as absent. Returns null
// without a row or a match.
inline Capsule6* button(const QWidget& sheet, const QString& label)
{
    const ButtonRow* row = sheet.findChild<ButtonRow*>();
    if (!row)
        return nullptr;
    for (QWidget* w : row->shown())
        if (auto* b = qobject_cast<Capsule6*>(w); b && b->text() == label)
            return b;
    return nullptr;
}

// The wrapped sentences a sheet shows now, top to bottom as laid out, with their colours.
inline std::vector<const SheetText*> shownTexts(const QWidget& sheet)
{
    std::vector<const SheetText*> out;
    for (const SheetText* t : sheet.findChildren<SheetText*>())
        if (t->isVisibleTo(&sheet))
            out.push_back(t);
    return out;
}

// Compares the whole sentence, not a part of it, and passes over texts that are hidden.
inline const SheetText* shownText(const QWidget& sheet, const QString& text)
{
    for (const SheetText* t : shownTexts(sheet))
        if (t->text() == text)
            return t;
    return nullptr;
}

inline Company company(const QString& id = QStringLiteral("acme"), const QString& name = QStringLiteral("Acme"))
{
    QJsonObject json = StatusFixture::company(id);
    json["name"] = name;
    json["installed"] = "1.4.0";
    return Json::read<Company>(QJsonValue(json));
}

inline QJsonObject step(const QString& id, const QString& state, const QString& line = {})
{
    QJsonObject o{{"kind", "step"}, {"step", id}, {"state", state}};
    // Tests for null, not for empty: without the argument the key is left out, while an empty but
    // non-null string still writes a line.
    if (!line.isNull())
        o["line"] = line;
    return o;
}

inline QJsonObject result(bool ok, const QJsonObject& more = {})
{
    QJsonObject o = more;
    // Written after more is copied in, so these two keys win over the same keys in more.
    o["kind"] = "result";
    o["ok"] = ok;
    return o;
}

inline ChangeSide side(qint64 processes, std::vector<ChangeGroup> groups, std::optional<QString> latest = {})
{
    ChangeSide s;
    s.processes = processes;
    // The side's total is added up from its groups, so the two agree: groups of 3 and 2 files give
    // 5. This must happen before the groups are moved away.
    qint64 files = 0;
    for (const ChangeGroup& g : groups)
        files += g.files.count;
    s.files.count = files;
    s.groups = std::move(groups);
    s.latest = std::move(latest);
    return s;
}

inline ChangeGroup group(const QString& code, const QString& name, std::vector<QString> names, const QString& kind = "changed")
{
    ChangeGroup g;
    g.code = code;
    g.name = name;
    g.kind = kind;
    // Counted before the move below, which leaves names empty.
    g.files.count = qint64(names.size());
    g.files.names = std::move(names);
    return g;
}

inline VersionChoice version(const QString& v)
{
    VersionChoice c;
    c.version = v;
    c.note = QStringLiteral("A release");
    c.runs = QStringLiteral("live-first");
    return c;
}

// Every sheet test starts dark, with its own scripted engine and nothing put off.
class SheetTest : public ::testing::Test {
protected:
    FakeEngine engine;
    std::unique_ptr<Store> store;

    void SetUp() override
    {
        Ink::setDark(true);
        QSettings().remove(QStringLiteral("later.acme"));
    }

    void TearDown() override
    {
        // Let every engine still running end before the next test.
        store.reset();
        waitFor([] { return EngineProcesses::children() == 0; });
        // A test may have switched to light, and the look is shared by the whole process.
        Ink::setDark(true);
    }

    // A store that has read one company from the engine.
    const Company* openStore(const QJsonObject& acme = {})
    {
        // A non-empty object replaces the fixture's company entirely and gets just the missing
        // keys filled in: one with installed 1.3.0 and no name keeps 1.3.0 and is called Acme.
        QJsonObject json = acme.isEmpty() ? StatusFixture::company("acme") : acme;
        if (!acme.contains("installed"))
            json["installed"] = "1.4.0";
        if (!acme.contains("name"))
            json["name"] = "Acme";
        engine.on({"status"}, FakeEngine::Reply::json(StatusFixture::status({json})));
        store = std::make_unique<Store>();
        // Nothing here asks for a refresh; the store reads the status by itself once made. Returns
        // null on timeout, so the caller should check the pointer.
        if (!waitFor([&] { return store->statusRefresh.idle() && store->listedCompany("acme"); }))
            return nullptr;
        waitFor([&] { return EngineProcesses::commandsProbed(engine); });
        // Looked up again, since the store may have changed its list while events ran.
        return store->listedCompany("acme");
    }
};

} // namespace SheetsTestKit
