/*
 * Runs the program as a child process over three pipes and keeps the test's ends of them. Output
 * is read without blocking into buffers that outlast each call, so bytes beyond the line asked for
 * stay for later calls. The exit status is stored once the child has been reaped, and the
 * destructor relies on that to decide whether there is still a process to kill.
 */
#include "BridgeProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// Resetting the caller's variable makes a second close harmless; a stale number could by then
// belong to another open file.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads what is there without waiting; false at the end of the stream.
bool drain(int fd, std::string& into)
{
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            into.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        // An empty pipe or an interrupted read means the stream is still open; a read of 0 bytes
        // or another error counts as its end.
        return got < 0 && (errno == EAGAIN || errno == EINTR);
    }
}
}

BridgeProcess::BridgeProcess(const std::vector<std::string>& arguments)
{
    int in[2], out[2], err[2];
    // Close-on-exec keeps the test's ends out of the child. Otherwise the bridge would hold a
    // write end of its own standard input and never see it end after closeInput().
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<std::string> words{TESSELINK_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, so that vector must be complete first:
    // growing it could move them.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, TESSELINK_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Only the two reading ends become non-blocking, which drain() needs. input_ still blocks, so
    // answer() waits while the pipe is full.
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
    ::fcntl(output_, F_SETFL, O_NONBLOCK);
    ::fcntl(error_, F_SETFL, O_NONBLOCK);
    if (spawned != 0)
        throw std::runtime_error("cannot start tesselink");
}

BridgeProcess BridgeProcess::listening(const std::string& socketPath)
{
    BridgeProcess bridge({socketPath});
    const auto until = std::chrono::steady_clock::now() + 5s;
    // Zeroed so that the check below fails if the socket never appears and stat() fills in
    // nothing.
    struct stat info {};
    while (::stat(socketPath.c_str(), &info) != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(S_ISSOCK(info.st_mode)) << "no socket at " << socketPath;
    return bridge;
}

BridgeProcess::BridgeProcess(BridgeProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1))
    , input_(std::exchange(other.input_, -1))
    , output_(std::exchange(other.output_, -1))
    , error_(std::exchange(other.error_, -1))
    , status_(other.status_)
    , pending_(std::move(other.pending_))
    , errors_(std::move(other.errors_))
{
}

BridgeProcess::~BridgeProcess()
{
    // A stored status means the child is already reaped and its id may belong to another process.
    // A moved-from object has pid_ -1, which kill() would take as every process it may signal.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    closeFd(input_);
    closeFd(output_);
    closeFd(error_);
}

std::optional<std::string> BridgeProcess::nextLine(std::chrono::milliseconds within)
{
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
        // The buffer comes first, so a line already read is returned even when the time is 0 or
        // the output is closed.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (output_ < 0 || left.count() <= 0)
            return std::nullopt;
        pollfd wait{output_, POLLIN, 0};
        ::poll(&wait, 1, static_cast<int>(left.count()));
        // At the end of the stream a complete line still gets one more round; an unfinished one
        // stays in pending_ for unreadOutput().
        if (!drain(output_, pending_) && pending_.find('\n') == std::string::npos)
            return std::nullopt;
    }
}

void BridgeProcess::answer(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(input_, bytes.data(), bytes.size());
        if (put <= 0)
            throw std::runtime_error("cannot write to the bridge");
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

void BridgeProcess::closeInput()
{
    closeFd(input_);
}

void BridgeProcess::closeOutput()
{
    closeFd(output_);
}

std::optional<int> BridgeProcess::exitStatus(std::chrono::milliseconds within)
{
    const auto until = std::chrono::steady_clock::now() + within;
    while (!status_) {
        int raw = 0;
        // A child can be reaped only once, hence the stored status. Looking before checking the
        // time lets running() pass 0ms and still get one look. A child killed by SIGKILL gives 128
        // + 9 = 137.
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_)
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        else if (std::chrono::steady_clock::now() >= until)
            break;
        else
            std::this_thread::sleep_for(2ms);
    }
    return status_;
}

bool BridgeProcess::running()
{
    return !exitStatus(0ms);
}

std::string BridgeProcess::errors()
{
    if (error_ >= 0)
        drain(error_, errors_);
    return errors_;
}

std::string BridgeProcess::unreadOutput()
{
    // The bytes are copied, not taken, so nextLine() can still return them.
    if (output_ >= 0)
        drain(output_, pending_);
    return pending_;
}
