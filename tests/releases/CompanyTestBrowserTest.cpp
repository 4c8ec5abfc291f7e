/*
 * Tests the check that runs before a company's Test room opens in the browser. A scripted engine
 * reply names an origin and a binding, a local HTTPS server plays that origin, and a fake opener
 * records what would have been opened. The origin opens only after a 401 whose X-Quorvane-Site
 * field equals the binding; other outcomes leave a problem line in the store or, after a changed
 * selection or a cancel, nothing.
 */
#include "TryPageKit.h"

#include "CompanyTestBrowser.h"
#include "FakeOpener.h"
#include "LocalHttpsServer.h"
#include "TryWork.h"

using StoreTestKit::StoreTest;
using StoreTestKit::waitFor;

namespace {

const QString acme = QStringLiteral("acme");
const QString host = QStringLiteral("test.acme.example");
// 64 lower-case hex digits; cases below break this form with 63 digits, 65 digits and upper case.
const QString binding = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

class CompanyTestCheck : public StoreTest {
protected:
    void SetUp() override
    {
        engine.on({"status"}, StoreTestKit::statusReply({StatusFixture::company("acme"), StatusFixture::company("globex")}));
        start();
        // The stand-in knows only what a case scripts; the page's commands count as known.
        store->missing = std::set<QString>{};
        store->selected = acme;
        previousOpener = DesktopOpener::setCurrent(&opener);
        server.routeProbe(host);
    }

    // The fake opener is a member of this fixture, so the earlier one goes back before the fixture
    // is destroyed; otherwise the current opener would dangle.
    void TearDown() override
    {
        DesktopOpener::setCurrent(previousOpener);
        StoreTest::TearDown();
    }

    // The defaults make a good reply, so a case overrides just the part it wants to break.
    void answerWith(const QString& origin, const QString& value = binding, const QString& company = acme)
    {
        engine.on({"company-test-try", "acme"},
            FakeEngine::Reply::json(QJsonObject{{"company", company}, {"origin", origin}, {"binding", value}}));
    }

    // Gives the stored problem line, or nullopt when there is none. A check that never ran also
    // gives nullopt, so proving success needs a look at the opener too.
    std::optional<QString> check()
    {
        awaitTask(TryWork::openCompanyTest(*store, acme, CancelToken()));
        EXPECT_FALSE(store->tryActivities.contains(acme));
        const TryProblem* p = store->tryProblems.entry(acme);
        if (p) {
            EXPECT_FALSE(p->folder);
        }
        return p ? std::optional<QString>(p->line) : std::nullopt;
    }

    LocalHttpsServer server{{host}};
    FakeOpener opener;
    DesktopOpener* previousOpener = nullptr;
};

TEST_F(CompanyTestCheck, ARefusalCarryingTheBindingOpensTheOrigin)
{
    answerWith("https://" + host);
    // Lower case here and mixed case elsewhere: both must match, as HTTP field names ignore case.
    server.answer(401, {{"x-quorvane-site", binding.toLatin1()}});
    EXPECT_EQ(check(), std::nullopt);
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("https://" + host)});
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().startsWith("GET /__session HTTP/1.1\r\n"));
    EXPECT_TRUE(server.requests().first().contains("\r\nAccept: application/json"));
}

TEST_F(CompanyTestCheck, AnyOtherAnswerIsNotTheProtectedRoom)
{
    struct Case {
        const char* name;
        int status;
        QList<QPair<QByteArray, QByteArray>> fields;
    };
    // Changes just the last digit, f to 0, so length and form stay valid and the value alone is
    // wrong.
    const QByteArray other = QByteArray(binding.toLatin1()).replace(63, 1, "0");
    // The redirect and the open page carry the right binding, so the status alone must turn them
    // away.
    for (const Case& c : {Case{"no field", 401, {}}, Case{"another value", 401, {{"X-Quorvane-Site", other}}},
             Case{"a redirect", 302, {{"Location", "https://elsewhere.example/"}, {"X-Quorvane-Site", binding.toLatin1()}}},
             Case{"an open page", 200, {{"X-Quorvane-Site", binding.toLatin1()}}}}) {
        answerWith("https://" + host);
        server.answer(c.status, c.fields);
        EXPECT_EQ(check(), CompanyTestBrowser::notTheRoom) << c.name;
    }
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(CompanyTestCheck, ABadAnswerFailsBeforeAnyRequest)
{
    struct Case {
        QString origin;
        QString binding;
        QString company;
    };
    const QString origin = "https://" + host;
    for (const Case& c : {Case{origin + "/", binding, acme}, Case{origin + ":8443", binding, acme},
             Case{"https://Test.acme.example", binding, acme}, Case{"https://localhost", binding, acme},
             Case{"http://" + host, binding, acme}, Case{origin, binding.left(63), acme},
             Case{origin, binding + "0", acme}, Case{origin, binding.toUpper(), acme}, Case{origin, binding, "globex"}}) {
        answerWith(c.origin, c.binding, c.company);
        // The server repeats each case's binding in a 401, so a refusal can only come from judging
        // the engine's reply.
        server.answer(401, {{"X-Quorvane-Site", c.binding.toLatin1()}});
        EXPECT_EQ(check(), CompanyTestBrowser::notVerified) << c.origin.toStdString() << " " << c.binding.toStdString();
    }
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(CompanyTestCheck, AnUntrustedServerCannotBeReached)
{
    server.routeProbe(host, false);
    answerWith("https://" + host);
    server.answer(401, {{"X-Quorvane-Site", binding.toLatin1()}});
    EXPECT_EQ(check(), CompanyTestBrowser::unreachable);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CompanyTestCheck, TheEnginesOwnFailureAndTheBrowsersAreShown)
{
    engine.on({"company-test-try", "acme"}, FakeEngine::Reply::error("Acme has no Test room."));
    EXPECT_EQ(check(), QString("Acme has no Test room."));
    answerWith("https://" + host);
    server.answer(401, {{"X-Quorvane-Site", binding.toLatin1()}});
    opener.answer = false;
    EXPECT_EQ(check(), QString("The browser did not open the company’s Test room. Try again."));
}

TEST_F(CompanyTestCheck, AnotherSelectionOrACancelEndsQuietly)
{
    answerWith("https://" + host);
    server.stayQuiet();
    {
        auto ended = StoreTestKit::track(TryWork::openCompanyTest(*store, acme, CancelToken()));
        ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
        // The check is still waiting for its answer when the selection moves away, so its later
        // failure must not be stored against the company.
        store->selected = QStringLiteral("globex");
        // The quiet server is given up after the check's own time-outs.
        ASSERT_TRUE(waitFor([&] { return *ended; }));
        EXPECT_FALSE(store->tryProblems.contains(acme));
    }
    store->selected = acme;
    CancelToken cancel;
    auto ended = StoreTestKit::track(TryWork::openCompanyTest(*store, acme, cancel));
    // Request counts run on from the first half, so 2 means this check's own request has arrived
    // and it is now waiting.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 2; }));
    // A second check while one runs does nothing.
    auto second = StoreTestKit::track(TryWork::openCompanyTest(*store, acme, CancelToken()));
    EXPECT_TRUE(*second);
    cancel.cancel();
    ASSERT_TRUE(waitFor([&] { return *ended; }));
    EXPECT_FALSE(store->tryProblems.contains(acme));
    EXPECT_TRUE(opener.opened.isEmpty());
    // One call each for the first and the cancelled check; the attempt made meanwhile did not
    // reach the engine.
    EXPECT_EQ(calls({"company-test-try", "acme"}), 2);
}

TEST_F(CompanyTestCheck, NothingRunsForACompanyNotSelectedOrBusy)
{
    answerWith("https://" + host);
    store->selected = QStringLiteral("globex");
    EXPECT_EQ(check(), std::nullopt);
    store->selected = acme;
    store->tryActivities.put(acme, TryActivity::starting);
    // Awaited directly because check() expects no activity to remain afterwards, and here the test
    // has put one in itself.
    awaitTask(TryWork::openCompanyTest(*store, acme, CancelToken()));
    EXPECT_EQ(calls({"company-test-try", "acme"}), 0);
}

} // namespace
