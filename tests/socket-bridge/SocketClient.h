#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <sys/un.h>

using namespace std::chrono_literals;

// The address of a socket path, made before any fork so that a child only makes system calls.
sockaddr_un socketAddress(const std::string& path);

// What a client got back before its connection ended.
struct Received {
    enum class End { closed, timedOut };
    std::string bytes;
    End end = End::closed;
    std::chrono::milliseconds after{0};
};

// One client of the bridge on its socket, in this process.
class SocketClient {
public:
    explicit SocketClient(const std::string& path);
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    void send(std::string_view bytes);
    // Closes the client's sending side; it can still receive.
    void finishSending();
    // Leaves: closes the connection at once.
    void leave();
    // Everything the bridge sends until it closes the connection, or until the time is up.
    Received receive(std::chrono::milliseconds within = 5s);

private:
    int fd_ = -1;
};
