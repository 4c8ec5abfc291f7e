/*
 * Plays the bridge's parent and its clients at once: a client sends a request line, the test takes
 * it as the parent, writes bytes to the bridge's standard input and checks what the client
 * receives before its connection closes. Answers are matched to requests by order alone, so a line
 * left over from one client goes to the next. Where the bridge must end, the expected exit status
 * is 0.
 */
#include "BridgeFixture.h"

#include <vector>

#include <sys/stat.h>

using Answer = BridgeFixture;

TEST_F(Answer, ParentsLineReachesTheClientWithOneLineFeed)
{
    struct Case {
        const char* name;
        std::string parentWrites;
        std::string clientGets;
    };
    // The literals are split after \xff because a hexadecimal escape takes every hex digit that
    // follows, so the b would join it. A truncated sequence counts once: \xe2\x82 becomes a single
    // three-byte replacement, not two.
    const std::vector<Case> cases{
        {"line feed", "plain\n", "plain\n"},
        {"carriage return and line feed", "windows\r\n", "windows\n"},
        {"carriage return inside the line", "a\rb\n", "a\rb\n"},
        {"empty line", "\n", "\n"},
        {"not JSON at all", "{oops\n", "{oops\n"},
        {"invalid UTF-8", "a\xff" "b\xc3(\n", "a\xef\xbf\xbd" "b\xef\xbf\xbd(\n"},
        {"truncated sequence, then a valid one", "\xe2\x82\xe2\x82\xac\n", "\xef\xbf\xbd\xe2\x82\xac\n"},
        {"exactly 64000 bytes", std::string(64000, 'x') + "\n", std::string(64000, 'x') + "\n"},
        {"64000 bytes and a carriage return", std::string(64000, 'y') + "\r\n", std::string(64000, 'y') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketClient client(socketPath);
        client.send("{}\n");
        parentGets();
        bridge->answer(c.parentWrites);
        const Received back = client.receive();
        EXPECT_EQ(back.bytes, c.clientGets);
        EXPECT_EQ(back.end, Received::End::closed);
    }
    EXPECT_TRUE(bridge->running());
}

// A plain TEST, since the bridge ends in each case and the next case needs a new one.
TEST(AnswerLimit, AnswerLongerThan64000BytesEndsTheBridge)
{
    struct Case {
        const char* name;
        std::string parentWrites;
    };
    // Repair makes each invalid byte three bytes long, so this one grows past the limit.
    const std::vector<Case> cases{
        {"64001 bytes", std::string(64001, 'x') + "\n"},
        {"64001 bytes, no line feed yet", std::string(64001, 'x') + "x"},
        {"64000 bytes that grow when repaired", std::string(63999, 'x') + "\xff\n"},
    };
    // The last case sends 64000 bytes before its line feed, but \xff becomes three bytes, which
    // makes 63999 + 3 = 64002.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortFolder own;
        BridgeProcess ending = BridgeProcess::listening(own.file("s"));
        SocketClient client(own.file("s"));
        client.send("{}\n");
        ASSERT_TRUE(ending.nextLine());
        ending.answer(c.parentWrites);
        EXPECT_EQ(ending.exitStatus(), 0);
        const Received back = client.receive();
        EXPECT_EQ(back.bytes, "");
        EXPECT_EQ(back.end, Received::End::closed);
        EXPECT_EQ(ending.errors(), "");
    }
}

TEST_F(Answer, BytesAfterTheAnswerLineWaitForTheNextRequest)
{
    // No client is connected yet, so this line waits in the pipe until the first request needs an
    // answer.
    bridge->answer("early\n");
    SocketClient first(socketPath);
    first.send("[1]\n");
    parentGets();
    EXPECT_EQ(first.receive().bytes, "early\n");

    SocketClient second(socketPath);
    second.send("[2]\n");
    parentGets();
    bridge->answer("second\nthird\r\n");
    EXPECT_EQ(second.receive().bytes, "second\n");

    SocketClient third(socketPath);
    third.send("[3]\n");
    parentGets();
    // Nothing was written for this request: its answer is the line kept since the second one,
    // still trimmed of its carriage return.
    EXPECT_EQ(third.receive().bytes, "third\n");
}

TEST_F(Answer, ParentClosingItsOutputEndsTheBridgeAtTheNextRequest)
{
    // The last line needs no line feed.
    bridge->answer("last words");
    bridge->closeInput();
    SocketClient first(socketPath);
    first.send("[1]\n");
    parentGets();
    EXPECT_EQ(first.receive().bytes, "last words\n");
    EXPECT_TRUE(bridge->running());

    SocketClient second(socketPath);
    second.send("[2]\n");
    // The request still reaches the parent; then nothing can answer it.
    EXPECT_EQ(parentGets()["request"], json::array({2}));
    EXPECT_EQ(bridge->exitStatus(), 0);
    const Received back = second.receive();
    EXPECT_EQ(back.bytes, "");
    EXPECT_EQ(back.end, Received::End::closed);
    // Ending leaves the socket file where it was.
    struct stat info {};
    EXPECT_EQ(::stat(socketPath.c_str(), &info), 0);
}

TEST_F(Answer, ParentNoLongerReadingEndsTheBridgeAtTheNextRequest)
{
    bridge->closeOutput();
    SocketClient client(socketPath);
    client.send("[1]\n");
    // A bridge killed by SIGPIPE would show as 128 + 13 = 141 here, so 0 means it exited by
    // itself.
    EXPECT_EQ(bridge->exitStatus(), 0);
    EXPECT_EQ(client.receive().bytes, "");
}

TEST_F(Answer, ClientLeavingBeforeItsAnswerLosesOnlyThatAnswer)
{
    {
        SocketClient leaving(socketPath);
        leaving.send("{\"leaving\":true}\n");
        EXPECT_EQ(parentGets()["request"], (json{{"leaving", true}}));
        leaving.leave();
    }
    bridge->answer(std::string(64000, 'z') + "\n");
    // Had the 64000 bytes stayed queued after their client left, this client would receive them in
    // place of its own answer.
    expectServesNext();
    EXPECT_TRUE(bridge->running());
}
