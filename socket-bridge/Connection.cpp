/*
 * Carries one request from a connected client to the parent over standard output, and the parent's
 * next answer line back. serve identifies the peer before reading and checks it again once the
 * request is in, before using its session. Trouble with the client ends only this call, while
 * losing the parent ends the process. Each forwarded line is followed by one read from `answers`,
 * which keeps answers paired with requests.
 */
#include "Connection.h"

#include "AnswerReader.h"
#include "PeerProcess.h"
#include "RequestBuffer.h"
#include "RequestLine.h"

#include <array>
#include <cerrno>
#include <cstdlib>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
// Writes the whole line to the parent; false once the parent no longer reads.
bool toParent(std::string_view bytes)
{
    // A write may take only part of the line, so the rest is tried again until nothing is left.
    while (!bytes.empty()) {
        const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&wait, 1, -1);
        } else {
            return false;
        }
    }
    return true;
}
}

void serve(int connection, AnswerReader& answers)
{
    // The limit holds for each read or send, not for the whole exchange; a timed-out call fails,
    // and the helpers below then give up.
    const timeval twoSeconds{2, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &twoSeconds, sizeof twoSeconds);
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &twoSeconds, sizeof twoSeconds);

    const std::optional<PeerProcess> peer = PeerProcess::of(connection);
    if (!peer)
        return;
    const std::optional<std::string> request = line(connection);
    if (!request || !peer->unchanged())
        return;
    const std::optional<std::string> forParent = requestLine(*request, peer->session());
    if (!forParent)
        return;
    if (!toParent(*forParent))
        std::exit(0);
    std::optional<std::string> answer = answers.next();
    // Also reached for an answer over the limit, whose unread rest could otherwise pass for the
    // next request's answer.
    if (!answer)
        std::exit(0);
    // next took the line ending off, and the client gets one back.
    answer->push_back('\n');
    reply(connection, *answer);
}

std::optional<std::string> line(int connection)
{
    RequestBuffer buffer;
    std::array<char, 4096> area;
    for (;;) {
        const ssize_t got = ::read(connection, area.data(), area.size());
        // The client closed, timed out or failed before its request was complete; the part
        // received is dropped.
        if (got <= 0)
            return std::nullopt;
        switch (buffer.add(std::string_view(area.data(), static_cast<std::size_t>(got)))) {
        case RequestBuffer::State::incomplete:
            // Continues the outer loop, which reads more.
            continue;
        case RequestBuffer::State::complete:
            return std::string(buffer.request());
        case RequestBuffer::State::refused:
            return std::nullopt;
        }
    }
}

void reply(int connection, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a client that has gone into an error return instead of a SIGPIPE that
        // would end the process.
        const ssize_t put = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (put <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}
