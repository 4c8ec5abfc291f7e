#pragma once

#include <optional>

#include <sys/types.h>

// The process on the other end of a connection, as the kernel saw it at connect. Its /proc
// folder stays open, so a process id taken over by another process is noticed: reads through
// the old folder fail once the first process is gone.
class PeerProcess {
public:
    // The peer when it is a process of this program's real user, with a process id and a
    // session id of 2 or more; nothing otherwise.
    static std::optional<PeerProcess> of(int connection);

    PeerProcess(PeerProcess&& other) noexcept;
    PeerProcess& operator=(PeerProcess&&) = delete;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess();

    // The peer's session id as first taken.
    pid_t session() const { return session_; }

    // True while the same process still runs, in the same session.
    bool unchanged() const;

private:
    PeerProcess(pid_t pid, int procFolder, unsigned long long started, pid_t session);

    pid_t pid_;
    int procFolder_;
    unsigned long long started_;
    pid_t session_;
};
