#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// A private sshd on 127.0.0.1 for one test: its own folder, host key, configuration, port and
// authorized keys, started as the test's child and stopped by its process id. Run as root it gets
// a mount namespace of its own, so the privilege-separation folder it needs is made there and not
// on the machine.
class LocalSshd {
public:
    // `folder` is the test's own, existing folder; the server keeps everything in it.
    explicit LocalSshd(QString folder);
    ~LocalSshd();

    LocalSshd(const LocalSshd&) = delete;
    LocalSshd& operator=(const LocalSshd&) = delete;

    // Lets `publicKeyLine` (an authorized-keys key: type, base64 and an optional comment) log in,
    // with authorized-keys options such as `command="…",no-pty` before it. Takes effect for the
    // next login; no restart is needed.
    void authorize(const QString& publicKeyLine, const QString& keyOptions = {});

    // Starts the server on a free port and waits until it takes connections. False with the reason
    // in `problem` when it could not.
    bool start(QString* problem = nullptr);
    void stop();

    int port() const { return port_; }
    static QString host() { return QStringLiteral("127.0.0.1"); }
    // The account the server lets in: the user running the test.
    static QString user();
    // A known-hosts file that holds exactly this server's host key.
    QString knownHostsFile() const;
    // The server's messages (it logs to its standard error), for a failing test to show.
    QString log() const;
    // Options for `ssh` that reach this server and trust only its host key: no user or system
    // configuration, no agent, no prompts.
    QStringList clientOptions() const;

private:
    QString path(const QString& name) const;
    void writeAuthorizedKeys() const;

    QString folder_;
    QStringList authorized_;
    int port_ = 0;
    std::unique_ptr<QProcess> process_;
};
