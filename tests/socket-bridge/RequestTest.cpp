#include "BridgeFixture.h"

#include <vector>

#include <sys/resource.h>

namespace {
// A request of exactly `size` bytes with its line feed: an array holding one string.
std::string requestOfSize(std::size_t size)
{
    return "[\"" + std::string(size - 5, 'r') + "\"]\n";
}
}

using Request = BridgeFixture;

TEST_F(Request, ObjectsAndArraysReachTheParentWithTheClientsSession)
{
    const std::vector<std::string> requests{
        R"({"say": "hello", "n": 12, "list": [1, 2.5, true, null], "é": "\u00e9\ud83d\ude00"})",
        R"([1, {"a": []}, "two"])",
        R"(  {}  )",
        "[]",
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request);
        SocketClient client(socketPath);
        client.send(request + "\n");
        const std::optional<std::string> line = bridge->nextLine();
        ASSERT_TRUE(line);
        // One compact object with exactly these two members.
        EXPECT_EQ(line->find_first_of(" \t\r"), std::string::npos) << *line;
        const json got = json::parse(*line);
        ASSERT_TRUE(got.is_object());
        EXPECT_EQ(got.size(), 2u);
        ASSERT_TRUE(got.contains("group") && got["group"].is_number_integer());
        EXPECT_EQ(got["group"].get<long long>(), ::getsid(0));
        EXPECT_EQ(got["request"], json::parse(request));

        bridge->answer("{\"ok\":true}\n");
        const Received back = client.receive();
        EXPECT_EQ(back.bytes, "{\"ok\":true}\n");
        EXPECT_EQ(back.end, Received::End::closed);
    }
}

TEST_F(Request, AnythingButOneObjectOrArrayLineIsDroppedWithoutAWord)
{
    struct Drop {
        const char* name;
        std::string bytes;
        bool finishSending;
    };
    const std::vector<Drop> drops{
        {"bare number", "42\n", false},
        {"bare string", "\"text\"\n", false},
        {"bare literal", "true\n", false},
        {"empty line", "\n", false},
        {"not JSON", "{\"a\":\n", false},
        {"invalid UTF-8 in a string", "[\"\xff\"]\n", false},
        // A NUL ends the input for some JSON readers; what follows it is no JSON either.
        {"NUL after the value", std::string("{\"a\":1}\0{\"b\":2}\n", 16), false},
        {"NUL alone after the value", std::string("[]\0\n", 4), false},
        {"two requests in one write", "{\"a\":1}\n{\"b\":2}\n", false},
        {"bytes after the line feed", "{\"a\":1}\nx", false},
        {"line without a line feed, then the client closes its side", "{\"a\":1}", true},
        {"nothing, then the client closes its side", "", true},
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.name);
        SocketClient client(socketPath);
        client.send(drop.bytes);
        if (drop.finishSending)
            client.finishSending();
        const Received back = client.receive();
        EXPECT_EQ(back.bytes, "");
        EXPECT_EQ(back.end, Received::End::closed);
    }
    // Had any of them reached the parent, its line would come before the probe's.
    expectServesNext();
    EXPECT_EQ(bridge->unreadOutput(), "");
}

TEST_F(Request, RequestMayTake32768BytesWithItsLineFeed)
{
    {
        SocketClient client(socketPath);
        client.send(requestOfSize(32768));
        const json got = parentGets();
        EXPECT_EQ(got["request"], json::array({std::string(32763, 'r')}));
        bridge->answer("fits\n");
        EXPECT_EQ(client.receive().bytes, "fits\n");
    }
    {
        SocketClient client(socketPath);
        client.send(requestOfSize(32769));
        const Received back = client.receive();
        EXPECT_EQ(back.bytes, "");
        EXPECT_EQ(back.end, Received::End::closed);
    }
    // A client that trickles its request in small writes is read the same way.
    {
        SocketClient client(socketPath);
        const std::string request = requestOfSize(32768);
        for (std::size_t at = 0; at < request.size(); at += 1000)
            client.send(std::string_view(request).substr(at, 1000));
        EXPECT_EQ(parentGets()["request"], json::array({std::string(32763, 'r')}));
        bridge->answer("fits again\n");
        EXPECT_EQ(client.receive().bytes, "fits again\n");
    }
    expectServesNext();
}

TEST_F(Request, SilentClientIsDroppedAfterTwoSecondsAndTheNextOneIsServed)
{
    SocketClient silent(socketPath);
    // Queued behind the silent one: served once it is dropped.
    SocketClient waiting(socketPath);
    waiting.send("{\"waiting\":true}\n");

    const Received back = silent.receive(6s);
    EXPECT_EQ(back.bytes, "");
    EXPECT_EQ(back.end, Received::End::closed);
    EXPECT_GE(back.after, 1800ms);
    EXPECT_LE(back.after, 4000ms);

    EXPECT_EQ(parentGets()["request"], (json{{"waiting", true}}));
    bridge->answer("your turn\n");
    EXPECT_EQ(waiting.receive().bytes, "your turn\n");
}

TEST_F(Request, OneRequestAtATimeReachesTheParentInTheOrderClientsCame)
{
    SocketClient first(socketPath);
    first.send("[1]\n");
    SocketClient second(socketPath);
    second.send("[2]\n");

    EXPECT_EQ(parentGets()["request"], json::array({1}));
    // The second request waits until the first has its answer.
    EXPECT_FALSE(bridge->nextLine(200ms));
    bridge->answer("one\n");
    EXPECT_EQ(parentGets()["request"], json::array({2}));
    bridge->answer("two\n");
    EXPECT_EQ(first.receive().bytes, "one\n");
    EXPECT_EQ(second.receive().bytes, "two\n");
}

// A request nested far deeper than any client means, within the size limit, is dropped like any
// request the bridge cannot pass on, even with a small stack; a nested one of ordinary depth goes.
TEST(RequestNesting, ADeepRequestIsDroppedWithoutHarmOnASmallStack)
{
    ShortFolder folder;
    const std::string socketPath = folder.file("s");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_STACK, &before), 0);
    rlimit small = before;
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_STACK, &small), 0);
    std::optional<BridgeProcess> bridge;
    bridge.emplace(BridgeProcess::listening(socketPath));
    ::setrlimit(RLIMIT_STACK, &before);

    {
        SocketClient client(socketPath);
        client.send(std::string(16000, '[') + std::string(16000, ']') + "\n");
        const Received back = client.receive();
        EXPECT_EQ(back.bytes, "");
        EXPECT_EQ(back.end, Received::End::closed);
    }
    ASSERT_TRUE(bridge->running()) << "the bridge ended on a deep request";

    SocketClient client(socketPath);
    const std::string nested = std::string(300, '[') + "{\"a\":\"[[[[\"}" + std::string(300, ']');
    client.send(nested + "\n");
    const std::optional<std::string> line = bridge->nextLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(json::parse(*line).value("request", json()), json::parse(nested));
    bridge->answer("ok\n");
    EXPECT_EQ(client.receive().bytes, "ok\n");
    EXPECT_EQ(bridge->errors(), "");
}
