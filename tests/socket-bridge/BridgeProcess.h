#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

using namespace std::chrono_literals;

// A running tesselink with the test as its parent: the test holds the other ends of its
// standard input, output and error.
class BridgeProcess {
public:
    // Starts the program with these arguments (the program name is added).
    explicit BridgeProcess(const std::vector<std::string>& arguments);
    // Starts it on a socket path and waits until the socket exists; fails the test otherwise.
    static BridgeProcess listening(const std::string& socketPath);

    BridgeProcess(BridgeProcess&& other) noexcept;
    BridgeProcess& operator=(BridgeProcess&&) = delete;
    ~BridgeProcess();

    // The next line it wrote to its standard output, without the line feed; nothing when none
    // comes within the time.
    std::optional<std::string> nextLine(std::chrono::milliseconds within = 5s);
    // Writes bytes to its standard input, as the parent's answer.
    void answer(std::string_view bytes);
    // The parent closes its output to the bridge (the bridge's standard input).
    void closeInput();
    // The parent stops reading what the bridge writes (the bridge's standard output).
    void closeOutput();

    // The exit status once it has ended, or nothing when it still runs after the time.
    std::optional<int> exitStatus(std::chrono::milliseconds within = 5s);
    bool running();
    pid_t pid() const { return pid_; }
    // Everything it wrote to standard error so far.
    std::string errors();
    // Whatever it wrote to standard output that no nextLine() has taken.
    std::string unreadOutput();

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    std::optional<int> status_;
    std::string pending_;
    std::string errors_;
};
