#include "AwaitTask.h"
#include "Clipboard.h"
#include "FakeClipboard.h"
#include "FakeEngine.h"
#include "Ink.h"
#include "MasterKey.h"
#include "MasterKeySheet.h"
#include "ServerApps.h"
#include "ServerHome.h"
#include "StatusFixture.h"
#include "Store.h"
#include "ToolPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Whether a widget is shown, as far as its window goes (the page need not be on screen).
bool shown(const QWidget* widget, const QWidget* top)
{
    return widget && widget->isVisibleTo(const_cast<QWidget*>(top));
}

QAbstractButton* button(QWidget* top, const QString& text)
{
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
        if (b->text() == text && shown(b, top))
            return b;
    return nullptr;
}

QStringList texts(QWidget* top)
{
    QStringList all;
    for (QLabel* label : top->findChildren<QLabel*>())
        if (shown(label, top) && !label->text().isEmpty())
            all.append(label->text());
    return all;
}

bool hasText(QWidget* top, const QString& text)
{
    return texts(top).contains(text);
}

bool hasTextStarting(QWidget* top, const QString& start)
{
    const QStringList all = texts(top);
    return std::any_of(all.begin(), all.end(), [&start](const QString& t) { return t.startsWith(start); });
}

// Saves a picture of the widget when the run asks for screenshots.
void picture(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVANE_SHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(200);
    widget->grab().save(folder + "/" + name + ".png");
}

QJsonObject serverLine(bool gate)
{
    QJsonObject line{{"id", "alpha"}, {"name", "Alpha server"}, {"host", "alpha.example"}};
    if (gate)
        line["gate"] = QJsonObject{{"user", "deploy"}};
    return line;
}

QJsonObject statusWith(const QJsonArray& servers)
{
    QJsonObject status = StatusFixture::status({});
    status["servers"] = servers;
    return status;
}

QJsonObject survey()
{
    return QJsonObject{
        {"at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}, {"asRoot", true}, {"host", "alpha"},
        {"os", "Debian 12"}, {"cpus", 4}, {"memory", "8 GB"}, {"disk", "80 GB"},
        {"findings", QJsonArray{QJsonObject{{"level", "high"}, {"title", "Root can log in"}, {"detail", "Turn it off."}},
                                QJsonObject{{"level", "medium"}, {"title", "Old kernel"}, {"detail", "Restart."}},
                                QJsonObject{{"level", "low"}, {"title", "Small swap"}, {"detail", "Fine."}}}},
        {"good", QJsonArray{"Firewall on"}},
        {"checks", QJsonArray{QJsonObject{{"label", "Keys only"}, {"done", true}}, QJsonObject{{"label", "Updates"}, {"done", false}}}},
        {"people", QJsonArray{QJsonObject{{"user", "root"}, {"how", "key"}, {"keys", 1}, {"logins", "none"}}}},
        {"runs", QJsonArray{QJsonObject{{"label", "Quorvane"}, {"value", "2 companies"}, {"detail", "ok"}, {"warn", true}}}},
    };
}

QJsonObject detail(bool withSurvey)
{
    QJsonObject d{{"id", "alpha"}, {"name", "Alpha server"}, {"host", "alpha.example"}, {"user", "root"}, {"key", "k"}};
    if (withSurvey)
        d["survey"] = survey();
    return d;
}

QJsonObject now()
{
    constexpr double gb = 1073741824.0;
    return QJsonObject{{"upDays", 12}, {"load", 1.5}, {"cpus", 4},
                       {"memory", QJsonObject{{"used", 6 * gb}, {"total", 8 * gb}}},
                       {"disk", QJsonObject{{"used", 70 * gb}, {"total", 80 * gb}}},
                       {"failed", 1}, {"failedUnits", QJsonArray{"nginx.service"}},
                       {"containers", QJsonObject{{"running", 3}, {"all", 4}, {"unhealthy", 1}}}};
}

QJsonObject commitJson(const QString& sha, const QString& subject)
{
    return QJsonObject{{"sha", sha}, {"subject", subject}};
}

QJsonObject apps(const QString& fingerprint)
{
    const QString newest(40, 'b');
    const QString running(40, 'a');
    return QJsonObject{
        {"full", true},
        {"ready", QJsonObject{{"deployKey", true}, {"frontendEnv", true}, {"problem", ""}}},
        {"stacks",
         QJsonArray{QJsonObject{{"slug", "shop"}, {"branch", "main"}, {"backend", QJsonObject{{"sha", running}}},
                                {"earlier", QJsonObject{{"backend", QJsonArray{commitJson(QString(40, 'c'), "Old")}},
                                                        {"frontend", QJsonArray{}}}},
                                {"containers", QJsonArray{}},
                                {"commits", QJsonArray{commitJson(newest, "Newest"), commitJson(running, "Running")}}}}},
        {"history", QJsonArray{QJsonObject{{"at", "x"}, {"event", "rollback"}, {"verb", "rollback"}, {"stack", "shop"},
                                           {"part", "backend"}, {"sha", running}, {"key", "ann"}, {"result", "ok"}, {"reason", ""}}}},
        {"keys", QJsonArray{QJsonObject{{"name", "me"}, {"ability", "person"}, {"fingerprint", fingerprint},
                                        {"verbs", QJsonArray{"backend", "frontend", "rollback", "hold", "resume"}},
                                        {"problem", ""}}}},
        {"keysError", ""},
    };
}

class ServerPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<Store>();
        const QDateTime still = QDateTime::currentDateTimeUtc();
        store->pollClock = [still] { return still; };
        store->lastAsked = still;
        previousClipboard = Clipboard::setCurrent(&clipboard);
        // The application's own palette, as the program sets it.
        QApplication::setPalette(Ink::palette(Ink::appearance()));
        engine.on({"which-commands"}, FakeEngine::Reply::json(QJsonArray{}));
    }
    void TearDown() override
    {
        Clipboard::setCurrent(previousClipboard);
        QDir(MasterKey::folder()).removeRecursively();
        QSettings().remove(ToolPaths::sshKey);
    }

    void status(const QJsonArray& servers)
    {
        engine.on({"status"}, FakeEngine::Reply::json(statusWith(servers)));
        awaitTask(store->refresh(), 60000);
    }

    FakeEngine engine;
    std::unique_ptr<Store> store;
    FakeClipboard clipboard;
    Clipboard* previousClipboard = nullptr;
};

TEST_F(ServerPages, AServerWithoutAGateOrSurvey)
{
    status(QJsonArray{serverLine(false)});
    engine.on({"server-show", "alpha"}, FakeEngine::Reply::json(detail(false)));
    engine.on({"server-now", "alpha"}, FakeEngine::Reply::json(now()));

    ServerHome page(*store, "alpha");
    page.resize(760, 900);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return hasText(&page, "Right Now"); })) << texts(&page).join('|').toStdString();
    EXPECT_EQ(page.windowTitle(), "Alpha server");
    EXPECT_EQ(engine.callsOf({"server-show", "alpha"}).size(), 1);
    EXPECT_EQ(engine.callsOf({"server-now", "alpha"}).size(), 1);
    EXPECT_NE(button(&page, "Master Key"), nullptr);
    EXPECT_NE(button(&page, "Survey Now"), nullptr);
    EXPECT_EQ(button(&page, "Overview"), nullptr) << "no picker without a gate";
    EXPECT_EQ(button(&page, "Refresh"), nullptr);
    EXPECT_TRUE(hasText(&page, "alpha.example"));
    EXPECT_TRUE(hasText(&page, "No survey yet. Survey Now reads the server once, with its own key, and changes nothing there."));
    EXPECT_TRUE(hasText(&page, "1.50 on 4 cores"));
    EXPECT_TRUE(hasText(&page, "6 GB of 8 GB"));
    EXPECT_TRUE(hasText(&page, "3 of 4 running, 1 unhealthy"));
    EXPECT_TRUE(hasText(&page, "nginx.service"));
    EXPECT_TRUE(hasText(&page, "12 days"));
    picture(&page, "server-overview-no-survey");

    // A survey started from the button shows the spinner while it runs, then the survey.
    engine.on({"server-survey", "alpha"}, FakeEngine::Reply().waitFor("survey").line(detail(true)));
    button(&page, "Survey Now")->click();
    ASSERT_TRUE(waitUntil([&] { return store->busy.contains(Store::serverTag("alpha")); }));
    EXPECT_TRUE(waitUntil([&] { return button(&page, "Survey Now") == nullptr; })) << "the spinner stands in its place";
    engine.release("survey");
    ASSERT_TRUE(waitUntil([&] { return hasText(&page, "2 need work"); })) << texts(&page).join('|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return button(&page, "Survey Again") != nullptr; }));
    EXPECT_TRUE(hasText(&page, "Needs Work"));
    EXPECT_TRUE(hasText(&page, "Toward One Level"));
    EXPECT_TRUE(hasText(&page, "1 of 2 done"));
    EXPECT_TRUE(hasText(&page, "No logins in 30 days"));
    EXPECT_TRUE(hasText(&page, "Already good: Firewall on"));
    EXPECT_TRUE(hasTextStarting(&page, "Debian 12 · 4 cores · 8 GB\nSurveyed "));
    picture(&page, "server-overview-survey");
}

TEST_F(ServerPages, TheAppsFaceOfAGateAndAGateThatGoes)
{
    status(QJsonArray{serverLine(true)});
    engine.on({"server-show", "alpha"}, FakeEngine::Reply::json(QJsonValue()));
    engine.on({"server-now", "alpha"}, FakeEngine::Reply::json(QJsonValue()));
    engine.on({"server-apps", "alpha"}, FakeEngine::Reply::json(apps("SHA256:someone-else")));

    ServerHome page(*store, "alpha");
    page.resize(760, 900);
    page.show();
    ASSERT_NE(button(&page, "Apps"), nullptr);
    EXPECT_NE(button(&page, "Survey Now"), nullptr);
    button(&page, "Apps")->click();
    EXPECT_EQ(page.page(), 1);
    ASSERT_TRUE(waitUntil([&] { return hasText(&page, "Recent Deploys"); })) << texts(&page).join('|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return button(&page, "Refresh") != nullptr; }));
    EXPECT_EQ(button(&page, "Survey Now"), nullptr);
    EXPECT_TRUE(hasText(&page, "Reading only. This Mac has no master key yet: Master Key in the toolbar makes it."));
    EXPECT_TRUE(hasText(&page, "Newer on main: bbbbbbb Newest"));
    EXPECT_TRUE(hasText(&page, "Shop · back · backend · aaaaaaa"));
    for (const QString title : {"Deploy Newest", "Deploy…", "Back…", "Hold"}) {
        ASSERT_NE(button(&page, title), nullptr) << title.toStdString();
        EXPECT_FALSE(button(&page, title)->isEnabled()) << title.toStdString() << ": no master key, no action";
    }
    picture(&page, "server-apps-reading-only");

    // Refresh reads the gate again, not a survey.
    const size_t reads = engine.callsOf({"server-apps", "alpha"}).size();
    button(&page, "Refresh")->click();
    ASSERT_TRUE(waitUntil([&] { return engine.callsOf({"server-apps", "alpha"}).size() > reads; }));
    EXPECT_TRUE(engine.callsOf({"server-survey", "alpha"}).empty());

    // The gate goes while its Apps face is shown: the page returns to the Overview.
    status(QJsonArray{serverLine(false)});
    ASSERT_TRUE(waitUntil([&] { return page.page() == 0; }));
    EXPECT_EQ(button(&page, "Refresh"), nullptr);
    EXPECT_NE(button(&page, "Survey Now"), nullptr);
    EXPECT_EQ(button(&page, "Apps"), nullptr);
}

TEST_F(ServerPages, AHeldStackAFailedActionAndAProblemAfterAReading)
{
    status(QJsonArray{serverLine(true)});
    engine.on({"server-show", "alpha"}, FakeEngine::Reply::json(QJsonValue()));
    engine.on({"server-now", "alpha"}, FakeEngine::Reply::json(QJsonValue()));
    QJsonObject view = apps("SHA256:other");
    QJsonArray stacks = view["stacks"].toArray();
    QJsonObject held = stacks[0].toObject();
    held["held"] = QJsonObject{{"by", "ann"}, {"why", "back"}};
    held["last"] = QJsonObject{{"verb", "frontend"}, {"part", "frontend"}, {"sha", QString(40, 'd')}, {"result", "failed"},
                               {"at", ""}, {"by", "ann"}, {"reason", "the build stopped"}};
    held["containers"] = QJsonArray{QJsonObject{{"name", "web"}, {"state", "running"}, {"health", "unhealthy"}}};
    stacks[0] = held;
    view["stacks"] = stacks;
    engine.on({"server-apps", "alpha"}, FakeEngine::Reply::json(view));

    ServerHome page(*store, "alpha");
    page.resize(760, 900);
    page.show();
    page.setPage(1);
    ASSERT_TRUE(waitUntil([&] { return hasText(&page, "Held"); })) << texts(&page).join('|').toStdString();
    EXPECT_TRUE(hasText(&page, "Held after Back by ann · pushes wait until Resume"));
    EXPECT_TRUE(hasText(&page, "Last frontend ddddddd: failed, the build stopped"));
    EXPECT_TRUE(hasText(&page, "1 of 1 running · web unhealthy"));
    EXPECT_NE(button(&page, "Resume"), nullptr);
    EXPECT_EQ(button(&page, "Hold"), nullptr);
    EXPECT_TRUE(hasText(&page, "Reading only. This Mac has no master key yet: Master Key in the toolbar makes it."));
    picture(&page, "server-apps-held");

    // A read that fails after a reading keeps the reading and shows no problem.
    engine.on({"server-apps", "alpha"}, FakeEngine::Reply::error("The gate did not answer."));
    button(&page, "Refresh")->click();
    ASSERT_TRUE(waitUntil([&] { return store->appsProblem.contains(QStringLiteral("alpha")); }));
    QTest::qWait(100);
    EXPECT_TRUE(hasText(&page, "Held after Back by ann · pushes wait until Resume"));
    EXPECT_FALSE(hasText(&page, "The gate did not answer."));
}

TEST_F(ServerPages, AProblemWithoutAReadingIsShown)
{
    status(QJsonArray{serverLine(true)});
    engine.on({"server-show", "alpha"}, FakeEngine::Reply::json(QJsonValue()));
    engine.on({"server-now", "alpha"}, FakeEngine::Reply::json(QJsonValue()));
    engine.on({"server-apps", "alpha"}, FakeEngine::Reply().waitFor("read").line(QJsonObject{{"error", "The gate did not answer."}}));
    ServerHome page(*store, "alpha");
    page.resize(760, 500);
    page.show();
    page.setPage(1);
    ASSERT_TRUE(waitUntil([&] { return hasText(&page, "Asking the gate…"); }));
    ASSERT_TRUE(waitUntil([&] { return store->busy.contains(QStringLiteral("apps:alpha")); }));
    picture(&page, "server-apps-asking");
    engine.release("read");
    ASSERT_TRUE(waitUntil([&] { return hasText(&page, "The gate did not answer."); }));
    picture(&page, "server-apps-problem");
}

TEST_F(ServerPages, ARequestWhoseFirstStepFailsSendsNoMoreAndReadsTheGateAgain)
{
    // This computer's master key, known to the gate as a person key.
    QDir().mkpath(MasterKey::folder());
    QTemporaryDir dir;
    QProcess keygen;
    keygen.start("/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", MasterKey::handle()});
    ASSERT_TRUE(keygen.waitForFinished(30000));
    const std::optional<QString> mine = AppsGate::fingerprint();
    ASSERT_TRUE(mine.has_value());

    QFile ssh(dir.path() + "/ssh");
    ASSERT_TRUE(ssh.open(QIODevice::WriteOnly));
    ssh.write(("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + dir.path() + "/log'\necho 'refused: not on main'; exit 3\n").toUtf8());
    ssh.close();
    ssh.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSettings().setValue(ToolPaths::sshKey, ssh.fileName());

    status(QJsonArray{serverLine(true)});
    engine.on({"server-show", "alpha"}, FakeEngine::Reply::json(QJsonValue()));
    engine.on({"server-now", "alpha"}, FakeEngine::Reply::json(QJsonValue()));
    engine.on({"server-apps", "alpha"}, FakeEngine::Reply::json(apps(*mine)));

    ServerHome page(*store, "alpha");
    page.resize(760, 900);
    page.show();
    page.setPage(1);
    ASSERT_TRUE(waitUntil([&] { return button(&page, "Deploy Newest") && button(&page, "Deploy Newest")->isEnabled(); }))
        << texts(&page).join('|').toStdString();
    EXPECT_FALSE(hasTextStarting(&page, "Reading only")) << "no notice: the gate knows this key";
    picture(&page, "server-apps-mine");

    // Deploy… opens the picker on both parts and the newest commit.
    button(&page, "Deploy…")->click();
    auto* apps = page.findChild<ServerApps*>();
    ASSERT_NE(apps, nullptr);
    ASSERT_TRUE(waitUntil([&] { return apps->picker() != nullptr; }));
    EXPECT_EQ(apps->picker()->part(), "both");
    EXPECT_EQ(apps->picker()->sha(), QString(40, 'b'));
    picture(apps->picker(), "commit-picker-deploy");
    const size_t reads = engine.callsOf({"server-apps", "alpha"}).size();
    apps->picker()->confirm();

    ASSERT_TRUE(waitUntil([&] { return store->message().has_value(); }));
    EXPECT_EQ(*store->message(), "refused: not on main");
    ASSERT_TRUE(waitUntil([&] { return engine.callsOf({"server-apps", "alpha"}).size() > reads && !apps->working(); }));
    QFile log(dir.path() + "/log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList sent = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(sent.size(), 1) << "the frontend step is not sent after the backend failed";
    EXPECT_TRUE(sent[0].endsWith("deploy@alpha.example backend shop " + QString(40, 'b'))) << sent[0].toStdString();
}

TEST_F(ServerPages, TheMasterKeySheetMakesAndKeepsTheRecoveryKey)
{
    status(QJsonArray{serverLine(false)});
    engine.on({"server-show", "alpha"}, FakeEngine::Reply::json(QJsonValue()));
    engine.on({"server-now", "alpha"}, FakeEngine::Reply::json(QJsonValue()));
    engine.otherwise(FakeEngine::Reply::error("no words"));
    QDir(MasterKey::folder()).removeRecursively();

    ServerHome page(*store, "alpha");
    page.resize(760, 700);
    page.show();
    button(&page, "Master Key")->click();
    MasterKeySheet* sheet = page.keysSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_NE(button(sheet, "Make Master Key"), nullptr);
    ASSERT_NE(button(sheet, "Make Recovery Key"), nullptr);
    picture(sheet, "master-key-sheet-empty");

    button(sheet, "Make Recovery Key")->click();
    ASSERT_TRUE(waitUntil([&] { return button(sheet, "I Saved Both") != nullptr; }, 60000));
    auto* privateKey = sheet->findChild<QPlainTextEdit*>("privateKey");
    ASSERT_NE(privateKey, nullptr);
    EXPECT_TRUE(privateKey->toPlainText().startsWith("-----BEGIN OPENSSH PRIVATE KEY-----"));
    auto* passphrase = sheet->findChild<QLabel*>("passphrase");
    ASSERT_NE(passphrase, nullptr);
    EXPECT_EQ(passphrase->text().size(), 29);
    picture(sheet, "master-key-sheet-recovery-shown");

    button(sheet, "Copy Passphrase")->click();
    EXPECT_EQ(clipboard.text, passphrase->text());
    button(sheet, "I Saved Both")->click();
    ASSERT_TRUE(waitUntil([&] { return hasText(sheet, "Recovery key: in Apple Passwords"); }, 60000));
    EXPECT_TRUE(clipboard.text.isEmpty()) << "the copied passphrase is gone";
    EXPECT_EQ(sheet->findChild<QPlainTextEdit*>("privateKey"), nullptr);
    EXPECT_EQ(button(sheet, "Make Recovery Key"), nullptr) << "no second recovery key is offered";
    EXPECT_TRUE(MasterKey::recoveryPublicKey().has_value());
    ASSERT_TRUE(waitUntil([&] { return !engine.callsOf({"words", *MasterKey::recoveryPublicKey()}).empty(); }));
    QTest::qWait(300);
    EXPECT_FALSE(sheet->problem().has_value()) << "a failed words read is silent";
    picture(sheet, "master-key-sheet-kept");
    sheet->close();
}

TEST_F(ServerPages, TheSheetShowsTheEnginesWordsAndClearsACopiedKeyWhenItCloses)
{
    MasterKey::keepRecovery("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIKept recovery");
    engine.on({"words", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIKept recovery"},
              FakeEngine::Reply::json(QJsonObject{{"words", QJsonArray{"amber", "birch", "cedar"}}, {"fingerprint", "SHA256:xyz"}}));
    {
        MasterKeySheet sheet;
        sheet.show();
        ASSERT_TRUE(waitUntil([&] { return hasText(&sheet, "amber · birch · cedar"); })) << texts(&sheet).join('|').toStdString();
        EXPECT_TRUE(hasText(&sheet, "SHA256:xyz"));
        button(&sheet, "Copy Public Key")->click();
        EXPECT_EQ(clipboard.text, "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIKept recovery");
        sheet.close();
        EXPECT_FALSE(clipboard.text.isEmpty()) << "a public key is no secret";
    }
    QDir(MasterKey::folder()).removeRecursively();
    {
        MasterKeySheet sheet;
        sheet.show();
        button(&sheet, "Make Recovery Key")->click();
        ASSERT_TRUE(waitUntil([&] { return button(&sheet, "Copy Key") != nullptr; }, 60000));
        button(&sheet, "Copy Key")->click();
        EXPECT_TRUE(clipboard.text.startsWith("-----BEGIN OPENSSH PRIVATE KEY-----"));
        sheet.close();
        EXPECT_TRUE(clipboard.text.isEmpty());
        EXPECT_FALSE(MasterKey::recoveryPublicKey().has_value()) << "closing discards the made key";
    }
}
} // namespace
