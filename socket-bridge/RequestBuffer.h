#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most bytes a request may take on the socket, its line feed included.
inline constexpr std::size_t limit = 32768;

// Gathers what a client sends until it is one complete request line, or can no longer become one.
// Pure: it sees only bytes, so arbitrary input can be thrown at it.
class RequestBuffer {
public:
    enum class State { incomplete, complete, refused };

    // Adds bytes as they arrive and says what the buffer now holds.
    State add(std::string_view bytes);

    // The request without its line feed, once the state is complete.
    std::string_view request() const;

private:
    std::string bytes_;
    State state_ = State::incomplete;
};
