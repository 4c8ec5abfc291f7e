#include "PeerProcess.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Linux 6.5 hands out a descriptor of the connecting process itself; older headers lack the name.
#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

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

// The inode of the socket at the other end of the connection, from the kernel's socket
// diagnostics; nothing where the kernel does not tell.
std::optional<ino_t> peerInode(int connection)
{
    struct stat own {};
    if (::fstat(connection, &own) != 0)
        return std::nullopt;
    const int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return std::nullopt;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    ask.request.sdiag_family = AF_UNIX;
    ask.request.udiag_states = ~0U;
    ask.request.udiag_ino = static_cast<__u32>(own.st_ino);
    ask.request.udiag_show = UDIAG_SHOW_PEER;
    // No cookie known: the socket is found by its inode alone.
    ask.request.udiag_cookie[0] = ~0U;
    ask.request.udiag_cookie[1] = ~0U;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const timeval patience{1, 0};
    ::setsockopt(diag, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    if (::sendto(diag, &ask, sizeof ask, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) != sizeof ask) {
        ::close(diag);
        return std::nullopt;
    }
    alignas(nlmsghdr) char answer[8192];
    const ssize_t got = ::recv(diag, answer, sizeof answer, 0);
    ::close(diag);
    if (got < static_cast<ssize_t>(NLMSG_LENGTH(sizeof(unix_diag_msg))))
        return std::nullopt;
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    if (!NLMSG_OK(header, static_cast<unsigned>(got)) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
        return std::nullopt;
    const auto* message = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
    if (message->udiag_ino != own.st_ino)
        return std::nullopt;
    int left = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *message));
    for (const rtattr* attribute = reinterpret_cast<const rtattr*>(message + 1); RTA_OK(attribute, left);
         attribute = RTA_NEXT(attribute, left)) {
        if (attribute->rta_type == UNIX_DIAG_PEER && RTA_PAYLOAD(attribute) >= sizeof(__u32)) {
            __u32 inode = 0;
            std::memcpy(&inode, RTA_DATA(attribute), sizeof inode);
            return static_cast<ino_t>(inode);
        }
    }
    return std::nullopt;
}

// Whether the process of the open /proc folder holds the socket with this inode among its open
// files.
bool holdsSocket(int procFolder, ino_t inode)
{
    const int fds = ::openat(procFolder, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fds < 0)
        return false;
    DIR* folder = ::fdopendir(fds);
    if (!folder) {
        ::close(fds);
        return false;
    }
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    bool holds = false;
    char target[64];
    while (const dirent* entry = ::readdir(folder)) {
        const ssize_t length = ::readlinkat(::dirfd(folder), entry->d_name, target, sizeof target);
        if (length > 0 && std::string_view(target, static_cast<std::size_t>(length)) == wanted) {
            holds = true;
            break;
        }
    }
    ::closedir(folder);
    return holds;
}

// The connecting process's own descriptor, where the kernel gives one; -1 otherwise.
int peerDescriptor(int connection)
{
    int pidfd = -1;
    socklen_t size = sizeof pidfd;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &size) != 0 || size != sizeof pidfd)
        return -1;
    return pidfd;
}

// Whether the process behind the descriptor still runs.
bool stillRuns(int pidfd)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, 0, nullptr, 0) == 0;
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
    const int pidfd = peerDescriptor(connection);
    const std::string folder = "/proc/" + std::to_string(peer.pid);
    const int procFolder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The process id may have been taken over since the connect, before this first look: the
    // folder must be of the process that connected. Its descriptor tells where the kernel has
    // one (the folder was opened while it still ran); else the process must be this user's and
    // hold the other end of the connection.
    bool same = procFolder >= 0;
    if (same && pidfd >= 0)
        same = stillRuns(pidfd);
    if (pidfd >= 0)
        ::close(pidfd);
    struct stat owner {};
    if (same)
        same = ::fstat(procFolder, &owner) == 0 && owner.st_uid == peer.uid;
    if (same) {
        if (const std::optional<ino_t> inode = peerInode(connection))
            same = holdsSocket(procFolder, *inode);
    }
    const std::optional<unsigned long long> started = same ? startTime(procFolder) : std::nullopt;
    const pid_t session = ::getsid(peer.pid);
    if (!started || session < 2) {
        if (procFolder >= 0)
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
