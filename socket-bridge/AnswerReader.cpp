/*
 * Splits the bytes of a descriptor into lines. pending_ carries what was read but not yet handed
 * out, so next first looks there and reads more only when no full line is waiting; answer then
 * repairs the text and applies the limit.
 */
#include "AnswerReader.h"

#include "Utf8Repair.h"

#include <array>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

AnswerReader::AnswerReader(int fd)
    : fd_(fd)
{
}

std::optional<std::string> AnswerReader::next()
{
    std::size_t searched = 0;
    for (;;) {
        const std::size_t end = pending_.find('\n', searched);
        if (end != std::string::npos) {
            std::string raw = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            return answer(std::move(raw));
        }
        // The next search starts at the new bytes, so a long line is not scanned again for each
        // chunk.
        searched = pending_.size();
        // Repair never shortens, so a line already past the limit (and past a possible "\r")
        // cannot fit; stop reading it rather than hold whatever the parent sends.
        if (pending_.size() > responseLimit + 1)
            return std::nullopt;

        std::array<char, 65536> chunk;
        const ssize_t got = ::read(fd_, chunk.data(), chunk.size());
        if (got > 0) {
            pending_.append(chunk.data(), static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor has nothing yet; wait without a time limit instead of
            // spinning.
            pollfd wait{fd_, POLLIN, 0};
            ::poll(&wait, 1, -1);
            continue;
        }
        // End of input or a read error: leftover bytes become the last line.
        if (pending_.empty())
            return std::nullopt;
        std::string raw = std::move(pending_);
        // A moved-from string has unspecified contents; clearing it lets the next call report the
        // end.
        pending_.clear();
        return answer(std::move(raw));
    }
}

std::optional<std::string> AnswerReader::answer(std::string raw) const
{
    std::string text = repairedUtf8(raw);
    if (text.size() > responseLimit)
        return std::nullopt;
    return text;
}
