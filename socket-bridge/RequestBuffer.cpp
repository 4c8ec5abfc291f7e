/*
 * Collects a client's bytes into one request line. Once the state is refused it stays refused and
 * later bytes are not stored.
 */
#include "RequestBuffer.h"

RequestBuffer::State RequestBuffer::add(std::string_view bytes)
{
    if (state_ == State::refused || bytes.empty())
        return state_;
    const std::size_t searched = bytes_.size();
    bytes_.append(bytes);
    if (bytes_.size() > limit)
        return state_ = State::refused;
    // A complete buffer that gets more has data after its line feed.
    if (state_ == State::complete)
        return state_ = State::refused;
    // An incomplete buffer holds no line feed, so only the new bytes are searched.
    const std::size_t end = bytes_.find('\n', searched);
    if (end == std::string::npos)
        return state_;
    return state_ = (end + 1 == bytes_.size()) ? State::complete : State::refused;
}

std::string_view RequestBuffer::request() const
{
    if (state_ != State::complete)
        return {};
    return std::string_view(bytes_).substr(0, bytes_.size() - 1);
}
