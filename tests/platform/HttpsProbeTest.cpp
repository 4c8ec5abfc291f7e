/*
 * Runs the HTTPS probe against a local TLS server and checks what it sends, what it reports of the
 * answer's head, and when it must fail. Each server test sets the answer first, then routes the
 * probe for the host name to that server, then probes and looks at the requests the server
 * recorded. A result either has a head or a failure text, and the recorded requests show how far a
 * failed probe got.
 */
#include "HttpsProbe.h"

#include "AwaitTask.h"
#include "LocalHttpsServer.h"

#include <gtest/gtest.h>

namespace {

// The server's certificate is made out for this name and the probed addresses use it too; the two
// have to agree for the handshake to succeed.
const QString host = QStringLiteral("test.acme.example");

// Blocks until the probe is done. The idle limit is generous by default so that a slow machine
// does not fail a test, and the quiet-server test passes a short one.
HttpsProbeResult probe(const QString& address, std::chrono::milliseconds idle = std::chrono::milliseconds(5000))
{
    HttpsProbeRequest request;
    request.url = QUrl(address);
    request.fields = {{"Accept", "application/json"}};
    request.idleTimeout = idle;
    return awaitTask(HttpsProbe::get(request));
}

TEST(HttpsProbe, GivesTheStatusAndFieldsOfTheHeadAndSendsABareRequest)
{
    LocalHttpsServer server({host});
    // Vary comes twice in different case, to show that field names match without case and that
    // repeated values are joined in order, as "a, b".
    server.answer(401, {{"X-Quorvane-Site", "abc"}, {"Vary", "a"}, {"vary", "b"}});
    server.routeProbe(host);
    const HttpsProbeResult result = probe("https://" + host + "/__session");
    ASSERT_TRUE(result.answered()) << result.failure.toStdString();
    EXPECT_EQ(result.head->status, 401);
    EXPECT_EQ(result.head->url, QUrl("https://" + host + "/__session"));
    EXPECT_EQ(result.head->field("x-quorvane-site"), QByteArray("abc"));
    EXPECT_EQ(result.head->field("VARY"), QByteArray("a, b"));
    // An absent field gives nullopt, which keeps it apart from a field that is present with an
    // empty value.
    EXPECT_EQ(result.head->field("Set-Cookie"), std::nullopt);

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray request = server.requests().first();
    EXPECT_TRUE(request.startsWith("GET /__session HTTP/1.1\r\n")) << request.toStdString();
    // The line breaks on both sides pin the whole line, so a port added after the host name would
    // fail here.
    EXPECT_TRUE(request.contains("\r\nHost: " + host.toUtf8() + "\r\n"));
    EXPECT_TRUE(request.contains("\r\nAccept: application/json"));
    // Beginnings of names cover whole families: "If-" stands for If-None-Match and
    // If-Modified-Since, "Cache" for Cache-Control.
    for (const char* absent : {"Cookie", "Authorization", "If-", "Cache"})
        EXPECT_FALSE(request.contains(absent)) << absent;
}

TEST(HttpsProbe, KeepsTheQueryDropsTheFragmentAndUserInfo)
{
    LocalHttpsServer server({host});
    server.answer(200);
    server.routeProbe(host);
    // The address carries user info, a query and a fragment at once. Just the query may reach the
    // request line, while "owner:secret" and "reset=token" must stay behind.
    const HttpsProbeResult result = probe("https://owner:secret@" + host + "/?recovery=1&add-account=1#reset=token");
    ASSERT_TRUE(result.answered()) << result.failure.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray request = server.requests().first();
    EXPECT_TRUE(request.startsWith("GET /?recovery=1&add-account=1 HTTP/1.1\r\n")) << request.toStdString();
    EXPECT_FALSE(request.contains("token"));
    EXPECT_FALSE(request.contains("secret"));
}

TEST(HttpsProbe, ARedirectIsGivenBackNotFollowed)
{
    LocalHttpsServer server({host});
    server.answer(302, {{"Location", "https://elsewhere.example/"}});
    server.routeProbe(host);
    const HttpsProbeResult result = probe("https://" + host + "/__session");
    ASSERT_TRUE(result.answered()) << result.failure.toStdString();
    EXPECT_EQ(result.head->status, 302);
    EXPECT_EQ(result.head->field("location"), QByteArray("https://elsewhere.example/"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpsProbe, InterimAnswersAreSkipped)
{
    LocalHttpsServer server({host});
    // Two heads arrive in one stream. The blank line ends the 103 head, which is dropped along
    // with its Link field, and the 200 head after it is the one reported.
    server.answerRaw("HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 200 OK\r\nX-A: 1\r\n\r\n");
    server.routeProbe(host);
    const HttpsProbeResult result = probe("https://" + host + "/");
    ASSERT_TRUE(result.answered()) << result.failure.toStdString();
    EXPECT_EQ(result.head->status, 200);
    EXPECT_EQ(result.head->field("x-a"), QByteArray("1"));
    EXPECT_EQ(result.head->field("link"), std::nullopt);
}

TEST(HttpsProbe, FailsWithoutAHead)
{
    struct Case {
        const char* name;
        QByteArray answer;
    };
    // Each answer breaks at a different stage: the protocol name, the digits of the status, the
    // colon of a field, and the blank line that should end the head. The last has a complete field
    // line and still counts as no head.
    for (const Case& c : {Case{"no HTTP", "SSH-2.0-OpenSSH\r\n\r\n"}, Case{"bad status", "HTTP/1.1 4x1 No\r\n\r\n"},
             Case{"bad field", "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n"},
             Case{"closed before the head ended", "HTTP/1.1 200 OK\r\nX-A: 1\r\n"}}) {
        LocalHttpsServer server({host});
        server.answerRaw(c.answer);
        server.routeProbe(host);
        const HttpsProbeResult result = probe("https://" + host + "/");
        EXPECT_FALSE(result.answered()) << c.name;
        EXPECT_FALSE(result.failure.isEmpty()) << c.name;
    }
}

TEST(HttpsProbe, RefusesAServerItCannotTrust)
{
    {
        // The authority is not trusted.
        LocalHttpsServer server({host});
        server.answer(401);
        // With false the server's authority stays untrusted, so the handshake fails and no request
        // may have been sent.
        server.routeProbe(host, false);
        EXPECT_FALSE(probe("https://" + host + "/").answered());
        EXPECT_TRUE(server.requests().isEmpty());
    }
    {
        // A trusted certificate made out for another name.
        LocalHttpsServer server({QStringLiteral("other.acme.example")});
        server.answer(401);
        server.routeProbe(host);
        EXPECT_FALSE(probe("https://" + host + "/").answered());
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

TEST(HttpsProbe, GivesUpOnAQuietServer)
{
    LocalHttpsServer server({host});
    server.stayQuiet();
    server.routeProbe(host);
    // The single recorded request shows that the probe connected and sent its question, so the
    // failure comes from the 300 ms of silence and not from the connection.
    const HttpsProbeResult result = probe("https://" + host + "/", std::chrono::milliseconds(300));
    EXPECT_FALSE(result.answered());
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpsProbe, SendsNothingForAnAddressThatIsNotHttps)
{
    LocalHttpsServer server({host});
    server.answer(401);
    server.routeProbe(host);
    // The second address has an empty host, with "/nohost" as its path; the third has no scheme.
    for (const QString& address : {"http://" + host + "/", QString("https:///nohost"), QString("not an address")})
        EXPECT_FALSE(probe(address).answered()) << address.toStdString();
    // Counting connections is stricter than counting requests: the address has to be refused
    // before a socket is opened.
    EXPECT_EQ(server.connections(), 0);
}

TEST(HttpsProbe, ANameWithNoServerFails)
{
    // The top-level name "invalid" is reserved so that it does not resolve, which makes this fail
    // without depending on a real host.
    const HttpsProbeResult result = probe("https://nothing.invalid/");
    EXPECT_FALSE(result.answered());
}

} // namespace
