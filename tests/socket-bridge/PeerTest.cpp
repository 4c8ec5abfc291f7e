#include "BridgeFixture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>

// Clients in forked processes: another session, a process that is gone or whose id was taken
// over, another user. A forked child of this threaded process makes only system calls.

namespace {
// What a forked client reports back in one byte.
enum Outcome : char { dropped = 'd', answered = 'a', cannotConnect = 'c', cannotSend = 's', noEnd = 't' };

void pause(std::chrono::milliseconds length)
{
    const timespec wait{0, static_cast<long>(std::chrono::nanoseconds(length).count())};
    ::nanosleep(&wait, nullptr);
}

int connectTo(const sockaddr_un& address)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    // Refused while the bridge has bound but not yet listens.
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        if (errno != ECONNREFUSED)
            break;
        pause(10ms);
    }
    ::close(fd);
    return -1;
}

bool sendAll(int fd, const char* bytes)
{
    std::size_t left = ::strlen(bytes);
    while (left > 0) {
        const ssize_t put = ::send(fd, bytes, left, MSG_NOSIGNAL);
        if (put <= 0)
            return false;
        bytes += put;
        left -= static_cast<std::size_t>(put);
    }
    return true;
}

// Reads until the bridge closes the connection.
Outcome awaitEnd(int fd)
{
    const timeval patience{8, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    char chunk[256];
    bool gotBytes = false;
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            gotBytes = true;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return noEnd;
        return gotBytes ? answered : dropped;
    }
}

[[noreturn]] void report(int pipe, Outcome outcome)
{
    const char byte = outcome;
    if (::write(pipe, &byte, 1) != 1)
        ::_exit(1);
    ::_exit(0);
}

// The outcome a child sent down the pipe, or noEnd when it says nothing in time.
Outcome outcomeFrom(int pipe)
{
    pollfd wait{pipe, POLLIN, 0};
    char byte = noEnd;
    if (::poll(&wait, 1, 10000) == 1 && ::read(pipe, &byte, 1) != 1)
        byte = noEnd;
    return static_cast<Outcome>(byte);
}

struct Pipe {
    Pipe()
    {
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (ends[0] >= 0)
            ::close(ends[0]);
        ends[0] = -1;
    }
    void closeWrite()
    {
        if (ends[1] >= 0)
            ::close(ends[1]);
        ends[1] = -1;
    }
    int read() const { return ends[0]; }
    int write() const { return ends[1]; }
    int ends[2];
};

// A process that just waits until the pipe closes.
pid_t waiter(const Pipe& until)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(until.write());
        char byte;
        while (::read(until.read(), &byte, 1) > 0) {
        }
        ::_exit(0);
    }
    return pid;
}

// Where an open file descriptor of a process leads ("/proc/12", "socket:[345]").
std::string fileOf(pid_t process, const std::string& fd)
{
    const std::string link = "/proc/" + std::to_string(process) + "/fd/" + fd;
    char target[64];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// Taking over a process id means choosing the next one, which only a process-id namespace of the
// test's own may do: the test runs again inside one (as root, or as root of a user namespace of
// its own), with a /proc of its own. The run outside reports how the one inside went.
enum class Where { inside, outside, impossible };
Where inOwnPidNamespace()
{
    if (std::getenv("QUORVANE_TEST_OWN_PID_NAMESPACE"))
        return Where::inside;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        ADD_FAILURE() << "cannot find the test program";
        return Where::outside;
    }
    self[length] = 0;
    const std::string user = ::geteuid() == 0 ? "" : "--user --map-root-user ";
    // The shell stays as the namespace's first process, so the test is not its session's leader.
    const std::string command = "QUORVANE_TEST_OWN_PID_NAMESPACE=1 unshare " + user
        + "--pid --fork --mount-proc sh -c '\"$0\" \"$1\"; exit $?' '" + self + "' '--gtest_filter=" + name + "' 2>&1";
    FILE* run = ::popen(command.c_str(), "r");
    if (!run) {
        ADD_FAILURE() << "cannot start " << command;
        return Where::outside;
    }
    std::string output;
    char chunk[4096];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, run))
        output.append(chunk, got);
    const int status = ::pclose(run);
    if (output.find("unshare: ") != std::string::npos && output.find("[ RUN") == std::string::npos)
        return Where::impossible;
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return Where::outside;
}

// Whether the bridge has taken its whole first look at the peer and waits for the rest of its
// line: it holds the peer's /proc folder open and sleeps reading from the connection (not from
// the peer's stat file, which it reads while it looks).
bool lookedAt(pid_t bridge, pid_t peer)
{
    const std::string fds = "/proc/" + std::to_string(bridge) + "/fd";
    const std::string folder = "/proc/" + std::to_string(peer);
    DIR* dir = ::opendir(fds.c_str());
    if (!dir)
        return false;
    bool holds = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (fileOf(bridge, entry->d_name) == folder) {
            holds = true;
            break;
        }
    }
    ::closedir(dir);
    if (!holds)
        return false;
    // The system call it is in, by number, then its first argument in hexadecimal.
    std::ifstream call("/proc/" + std::to_string(bridge) + "/syscall");
    long number = -1;
    std::string fd;
    call >> number >> fd;
    if (number != SYS_read || fd.rfind("0x", 0) != 0)
        return false;
    return fileOf(bridge, std::to_string(std::stol(fd.substr(2), nullptr, 16))).rfind("socket:", 0) == 0;
}

// What happens to the peer while the bridge reads its line.
enum class Meanwhile { nothing, newSession, exits, idTakenOver };

using Peer = BridgeFixture;

// The peer connects and sends half its line; once the bridge has looked at it, `meanwhile`
// happens; then the rest of the line comes, from the peer or from a child that shares its
// connection. False when the process id could not be taken over here.
bool runPeer(Peer& test, Meanwhile meanwhile, Outcome& outcome, pid_t& peerPid)
{
    const sockaddr_un address = socketAddress(test.socketPath);
    Pipe go, result, hold, holdTaker;
    const bool peerLeaves = meanwhile == Meanwhile::exits || meanwhile == Meanwhile::idTakenOver;

    const pid_t peer = ::fork();
    if (peer == 0) {
        // Only the test writes these; the pipes end when it closes them.
        go.closeWrite();
        hold.closeWrite();
        const int fd = connectTo(address);
        if (fd < 0)
            report(result.write(), cannotConnect);
        if (!sendAll(fd, "{\"peer\":"))
            report(result.write(), cannotSend);
        // The sender finishes the line; when the peer leaves, a child of it keeps the connection.
        const bool sender = !peerLeaves || ::fork() == 0;
        if (!sender) {
            char byte;
            while (::read(hold.read(), &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        char byte;
        if (::read(go.read(), &byte, 1) != 1)
            ::_exit(1);
        if (meanwhile == Meanwhile::newSession && ::setsid() < 0)
            ::_exit(1);
        if (!sendAll(fd, "1}\n"))
            report(result.write(), cannotSend);
        report(result.write(), awaitEnd(fd));
    }
    peerPid = peer;
    result.closeWrite();

    // The bridge accepts and takes its first look at the peer before anything changes.
    bool looked = false;
    for (int attempt = 0; attempt < 2000 && !(looked = lookedAt(test.bridge->pid(), peer)); ++attempt)
        pause(5ms);
    if (!looked)
        ADD_FAILURE() << "the bridge never looked at the peer";
    pid_t taker = -1;
    if (peerLeaves) {
        hold.closeWrite();
        ::waitpid(peer, nullptr, 0);
    }
    if (meanwhile == Meanwhile::idTakenOver) {
        for (int attempt = 0; attempt < 50 && taker != peer; ++attempt) {
            if (taker > 0) {
                ::kill(taker, SIGKILL);
                ::waitpid(taker, nullptr, 0);
            }
            const int last = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
            const std::string before = std::to_string(peer - 1);
            const bool set = last >= 0 && ::write(last, before.data(), before.size()) == static_cast<ssize_t>(before.size());
            if (last >= 0)
                ::close(last);
            if (!set)
                break;
            taker = waiter(holdTaker);
        }
        if (taker != peer) {
            go.closeWrite();
            if (taker > 0) {
                ::kill(taker, SIGKILL);
                ::waitpid(taker, nullptr, 0);
            }
            return false;
        }
    }

    if (::write(go.write(), "g", 1) != 1)
        ADD_FAILURE() << "cannot signal the peer";
    if (meanwhile == Meanwhile::nothing) {
        // Only an unchanged peer gets through; answer it.
        const json got = test.parentGets();
        EXPECT_EQ(got.value("request", json()), (json{{"peer", 1}}));
        EXPECT_EQ(got.value("group", 0LL), ::getsid(peer));
        test.bridge->answer("hello peer\n");
    }
    outcome = outcomeFrom(result.read());
    if (!peerLeaves)
        ::waitpid(peer, nullptr, 0);
    if (taker > 0) {
        holdTaker.closeWrite();
        ::waitpid(taker, nullptr, 0);
    }
    return true;
}
}

TEST_F(Peer, OnlyAnUnchangedPeerProcessGetsItsRequestThrough)
{
    struct Case {
        const char* name;
        Meanwhile meanwhile;
        Outcome outcome;
    };
    const std::vector<Case> cases{
        {"peer sends its line in two parts", Meanwhile::nothing, answered},
        {"peer moves to a new session while its line is read", Meanwhile::newSession, dropped},
        {"peer exits and a child finishes its line", Meanwhile::exits, dropped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = noEnd;
        pid_t peer = -1;
        ASSERT_TRUE(runPeer(*this, c.meanwhile, outcome, peer));
        EXPECT_EQ(outcome, c.outcome) << "outcome " << static_cast<char>(outcome);
    }
    expectServesNext();
}

TEST_F(Peer, ProcessIdTakenOverWhileTheLineIsReadIsNoticed)
{
    const Where run = inOwnPidNamespace();
    if (run == Where::impossible)
        GTEST_SKIP() << "no process-id namespace can be made here";
    if (run == Where::outside)
        return;
    Outcome outcome = noEnd;
    pid_t peer = -1;
    ASSERT_TRUE(runPeer(*this, Meanwhile::idTakenOver, outcome, peer)) << "the freed process id was not taken over";
    // The new process has the same user and the same session: only its identity tells.
    EXPECT_EQ(outcome, dropped) << "outcome " << static_cast<char>(outcome);
    expectServesNext();
}

// A client connects, writes its line and leaves while another client is being served; its process
// id is taken over before the bridge first looks at it. The new process has the same user and
// session, but is not the one that connected.
TEST_F(Peer, ProcessIdTakenOverBeforeTheFirstLookIsNoticed)
{
    const Where run = inOwnPidNamespace();
    if (run == Where::impossible)
        GTEST_SKIP() << "no process-id namespace can be made here";
    if (run == Where::outside)
        return;
    SocketClient served(socketPath);
    served.send("{\"first\":1}\n");
    const json first = parentGets();
    ASSERT_EQ(first.value("request", json()), (json{{"first", 1}}));

    const sockaddr_un address = socketAddress(socketPath);
    Pipe done;
    const pid_t leaver = ::fork();
    if (leaver == 0) {
        const int fd = connectTo(address);
        if (fd < 0 || !sendAll(fd, "{\"leaver\":1}\n"))
            ::_exit(1);
        ::_exit(0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(leaver, &status, 0), leaver);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the leaving client could not send";

    Pipe holdTaker;
    pid_t taker = -1;
    const int last = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(last, 0);
    const std::string before = std::to_string(leaver - 1);
    ASSERT_EQ(::write(last, before.data(), before.size()), static_cast<ssize_t>(before.size()));
    ::close(last);
    taker = waiter(holdTaker);
    ASSERT_EQ(taker, leaver) << "the freed process id was not taken over";

    // The first client's answer lets the bridge go on to the one that left.
    bridge->answer("first answer\n");
    EXPECT_EQ(served.receive().bytes, "first answer\n");
    EXPECT_EQ(bridge->nextLine(2s), std::nullopt) << "the request of a process that is gone reached the parent";
    holdTaker.closeWrite();
    ::waitpid(taker, nullptr, 0);
    expectServesNext();
}

TEST_F(Peer, ClientOfAnotherUserIsDroppedWithoutAWord)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a client of another user needs root to start";
    // Open the way to the socket, which the bridge made its owner's only.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(socketPath.c_str(), 0777), 0);
    const sockaddr_un address = socketAddress(socketPath);
    const uid_t nobody = 65534;
    Pipe result;

    const pid_t other = ::fork();
    if (other == 0) {
        if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, nobody, nobody, nobody) != 0
            || ::syscall(SYS_setresuid, nobody, nobody, nobody) != 0)
            ::_exit(1);
        const int fd = connectTo(address);
        if (fd < 0)
            report(result.write(), cannotConnect);
        // The bridge may close before the request is even sent; that is the drop too.
        (void)sendAll(fd, "{\"other\":1}\n");
        report(result.write(), awaitEnd(fd));
    }
    result.closeWrite();
    const Outcome outcome = outcomeFrom(result.read());
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "could not become another user";
    EXPECT_EQ(outcome, dropped) << "outcome " << static_cast<char>(outcome);
    expectServesNext();
}
