#include "PeerProcess.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The process's start time since boot (the 22nd field of its stat file), read through its open
// /proc folder. Nothing when the process is gone or the file cannot be read.
std::optional<unsigned long long> startTime(int procFolder)
{
    const int fd = ::openat(procFolder, "stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string stat;
    char chunk[1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        stat.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // The command name in parentheses may hold spaces and parentheses itself.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::string_view fields = std::string_view(stat).substr(nameEnd + 1);
    // The fields after the name start with the 3rd; the start time is the 22nd.
    for (int field = 3; field <= 22; ++field) {
        const std::size_t begin = fields.find_first_not_of(' ');
        if (begin == std::string_view::npos)
            return std::nullopt;
        fields.remove_prefix(begin);
        const std::size_t end = std::min(fields.find(' '), fields.size());
        if (field == 22) {
            const std::string digits(fields.substr(0, end));
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            return std::strtoull(digits.c_str(), nullptr, 10);
        }
        fields.remove_prefix(end);
    }
    return std::nullopt;
}
}

std::optional<PeerProcess> PeerProcess::of(int connection)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return std::nullopt;
    if (peer.uid != ::getuid() || peer.pid < 2)
        return std::nullopt;
    const std::string folder = "/proc/" + std::to_string(peer.pid);
    const int procFolder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFolder < 0)
        return std::nullopt;
    const std::optional<unsigned long long> started = startTime(procFolder);
    const pid_t session = ::getsid(peer.pid);
    if (!started || session < 2) {
        ::close(procFolder);
        return std::nullopt;
    }
    return PeerProcess(peer.pid, procFolder, *started, session);
}

PeerProcess::PeerProcess(pid_t pid, int procFolder, unsigned long long started, pid_t session)
    : pid_(pid)
    , procFolder_(procFolder)
    , started_(started)
    , session_(session)
{
}

PeerProcess::PeerProcess(PeerProcess&& other) noexcept
    : pid_(other.pid_)
    , procFolder_(other.procFolder_)
    , started_(other.started_)
    , session_(other.session_)
{
    other.procFolder_ = -1;
}

PeerProcess::~PeerProcess()
{
    if (procFolder_ >= 0)
        ::close(procFolder_);
}

bool PeerProcess::unchanged() const
{
    if (::getsid(pid_) != session_)
        return false;
    // Checked after the session: a process id reused in between shows up here as a failed read.
    return startTime(procFolder_) == started_;
}
