#include "AnswerReader.h"
#include "Connection.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// tesselink SOCKET-PATH: serves one local client at a time, passing each request to the parent
// on standard output and the parent's answer line from standard input back to the client.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string_view path = argv[1];
    sockaddr_un address{};
    // The path and its NUL must fit the 104 bytes that every platform's address holds.
    if (path.size() + 1 > 104)
        return 2;
    // An empty path would bind an abstract socket, which every user can reach.
    if (path.empty())
        return 1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());

    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (server < 0)
        return 1;
    // The socket file is its owner's only, from the moment bind creates it.
    ::umask(077);
    // An existing file at the path is left alone: bind fails and so does the start.
    if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 1;
    if (::listen(server, 8) != 0)
        return 1;
    // A client that has gone must not end the program when its answer is written.
    std::signal(SIGPIPE, SIG_IGN);

    AnswerReader answers(STDIN_FILENO);
    for (;;) {
        const int connection = ::accept(server, nullptr, nullptr);
        if (connection < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        serve(connection, answers);
        ::close(connection);
    }
}
