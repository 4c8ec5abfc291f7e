/*
 * Connects to a Unix stream socket, writes whole requests and gathers what comes back until the
 * peer closes or the time is up. The constructor either leaves a connected descriptor in fd_ or
 * throws, and the other methods work on that descriptor.
 */
#include "SocketClient.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

sockaddr_un socketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte must stay free for the closing NUL, which the zeroed struct supplies; with a
    // 104-byte sun_path the longest path taken is 103 bytes.
    if (path.size() >= sizeof address.sun_path)
        throw std::invalid_argument("socket path too long");
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

SocketClient::SocketClient(const std::string& path)
{
    const sockaddr_un address = socketAddress(path);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        throw std::runtime_error("cannot make a socket");
    // Refused while the bridge has bound but not yet listens.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        if (error != ECONNREFUSED || std::chrono::steady_clock::now() >= until) {
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // here; errno was saved first because close() may change it.
            leave();
            throw std::runtime_error("cannot connect to " + path + ": " + std::strerror(error));
        }
        std::this_thread::sleep_for(5ms);
    }
}

SocketClient::~SocketClient()
{
    leave();
}

void SocketClient::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process.
        const ssize_t put = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (put <= 0)
            throw std::runtime_error("cannot send to the bridge");
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

void SocketClient::finishSending()
{
    ::shutdown(fd_, SHUT_WR);
}

void SocketClient::leave()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Marks the descriptor as gone, so a second leave() or the destructor does not close it again.
    fd_ = -1;
}

Received SocketClient::receive(std::chrono::milliseconds within)
{
    Received received;
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + within;
    char chunk[65536];
    for (;;) {
        // Measured anew each round against a fixed end, so a peer that trickles bytes cannot
        // stretch the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd wait{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) == 0) {
            received.end = Received::End::timedOut;
            break;
        }
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got > 0) {
            received.bytes.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // End of stream, or a reset when the bridge closed with our bytes unread.
        break;
    }
    received.after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return received;
}
