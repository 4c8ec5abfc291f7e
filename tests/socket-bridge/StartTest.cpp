/*
 * Starts real bridge processes and checks what they do with their one argument, the socket path.
 * Refused starts are judged by exit status, by silence on both outputs and by what is left on
 * disk; accepted ones by a request that travels from a client to the parent and back. Each test
 * has its own ShortFolder, declared first so that it is removed last, after the clients and
 * bridges that use it.
 */
#include "BridgeProcess.h"
#include "ShortFolder.h"
#include "SocketClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace {
bool exists(const std::string& path)
{
    struct stat info {};
    // lstat does not follow links, so even a dangling link at the path counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

std::string contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

struct Refusal {
    const char* name;
    std::vector<std::string> arguments;
    int status;
};
}

TEST(Start, RefusesBadCommandLinesWithoutAWord)
{
    ShortFolder folder;
    // A wrong number of arguments gives status 2, while a single argument that cannot be used as a
    // socket path gives 1.
    const std::vector<Refusal> refusals{
        {"no argument", {}, 2},
        {"two arguments", {folder.file("a"), folder.file("b")}, 2},
        {"empty path, which would be an abstract socket", {""}, 1},
        {"path in a missing folder", {folder.file("missing/s")}, 1},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        BridgeProcess bridge(refusal.arguments);
        EXPECT_EQ(bridge.exitStatus(), refusal.status);
        EXPECT_EQ(bridge.unreadOutput(), "");
        EXPECT_EQ(bridge.errors(), "");
    }
    // Neither of the two paths given together may have been bound before the refusal.
    EXPECT_FALSE(exists(folder.file("a")));
    EXPECT_FALSE(exists(folder.file("b")));
}

TEST(Start, PathOf103BytesWorksAnd104BytesIsRefusedBeforeAnySocket)
{
    ShortFolder folder;
    const std::string prefix = folder.path() + "/";
    // The prefix is 15 bytes, "/tmp/tl." with six characters and a slash, so 88 letters make 103
    // bytes and 89 make 104.
    const std::string longest = prefix + std::string(103 - prefix.size(), 'p');
    const std::string tooLong = prefix + std::string(104 - prefix.size(), 'q');
    ASSERT_EQ(longest.size(), 103u);
    ASSERT_EQ(tooLong.size(), 104u);

    BridgeProcess refused({tooLong});
    EXPECT_EQ(refused.exitStatus(), 2);
    EXPECT_FALSE(exists(tooLong));
    EXPECT_EQ(refused.errors(), "");

    BridgeProcess bridge = BridgeProcess::listening(longest);
    SocketClient client(longest);
    client.send("{\"n\":1}\n");
    const auto line = bridge.nextLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(nlohmann::json::parse(*line)["request"], (nlohmann::json{{"n", 1}}));
    bridge.answer("done\n");
    EXPECT_EQ(client.receive().bytes, "done\n");
    EXPECT_EQ(bridge.errors(), "");
}

TEST(Start, SocketFileIsItsOwnersOnly)
{
    ShortFolder folder;
    const std::string path = folder.file("s");
    // The mask the bridge was started with must not matter.
    const mode_t before = ::umask(0);
    BridgeProcess bridge = BridgeProcess::listening(path);
    ::umask(before);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask 07777 also covers the setuid, setgid and sticky bits, so the mode must be 0700
    // exactly.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
}

TEST(Start, ExistingFileAtThePathIsKeptAndRefusesTheStart)
{
    ShortFolder folder;
    const std::string path = folder.file("s");

    BridgeProcess first = BridgeProcess::listening(path);
    BridgeProcess second({path});
    EXPECT_EQ(second.exitStatus(), 1);
    EXPECT_EQ(second.errors(), "");
    EXPECT_TRUE(first.running());

    // The file of a copy that has ended stays and keeps refusing, until someone removes it.
    {
        // Taking over the first bridge ties its life to this block; first must not be used
        // afterwards.
        BridgeProcess ended(std::move(first));
    }
    EXPECT_TRUE(exists(path));
    BridgeProcess third({path});
    EXPECT_EQ(third.exitStatus(), 1);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // The same path works again once the file is unlinked, so it was the file alone that refused
    // the start.
    BridgeProcess fourth = BridgeProcess::listening(path);
    EXPECT_TRUE(fourth.running());

    // Nor is an ordinary file replaced.
    const std::string plain = folder.file("plain");
    std::ofstream(plain) << "keep me";
    BridgeProcess onFile({plain});
    EXPECT_EQ(onFile.exitStatus(), 1);
    EXPECT_EQ(contents(plain), "keep me");
}
