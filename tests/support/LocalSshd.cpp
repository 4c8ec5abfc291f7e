/*
 * Runs a throwaway sshd as a child process, with its keys, configuration and log all in one
 * folder. Calls to authorize() fill a list of key lines. start() writes that list out, then picks
 * a port, writes the files that depend on it, launches sshd and polls until it greets. The port
 * chosen there also feeds clientOptions(), so those options are of use only after a successful
 * start. stop() ends the child but leaves the folder, the key list and the port number as they
 * were, and the destructor calls it too.
 */
#include "LocalSshd.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const char* const sshdProgram = "/usr/sbin/sshd";

// Replaces the file's contents and leaves it readable and writable by its owner only. The result
// is false when the file cannot be opened, for instance because its folder does not exist yet, or
// when fewer bytes were taken than given. A failed permission change does not affect the result.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = file.write(bytes) == bytes.size();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ok;
}

// Listening on port 0 makes the system pick an unused port. The probe closes as it goes out of
// scope, which frees the port for sshd to bind. A result of 0 means that listening failed.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// A completed connection is not enough to count as ready: the peer must also send a banner that
// begins with "SSH-". One call can take about 2.5 seconds, 500 ms to connect and 2000 ms for the
// greeting.
bool accepts(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(500))
        return false;
    // sshd greets first; a listener that is not ready yet closes without a word.
    return socket.waitForReadyRead(2000) && socket.readAll().startsWith("SSH-");
}

} // namespace

LocalSshd::LocalSshd(QString folder) : folder_(std::move(folder)) {}

LocalSshd::~LocalSshd()
{
    stop();
}

QString LocalSshd::path(const QString& name) const
{
    return QDir(folder_).filePath(name);
}

// Looks up the real user id in the account database; an id with no entry there gives an empty
// name.
QString LocalSshd::user()
{
    const passwd* entry = getpwuid(getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// Trimming drops the newline that ends a .pub file, so that each key stays on one line: "no-pty"
// and "ssh-ed25519 AAAA me\n" become "no-pty ssh-ed25519 AAAA me". Keys add up over calls, and the
// whole file is rewritten each time.
void LocalSshd::authorize(const QString& publicKeyLine, const QString& keyOptions)
{
    authorized_.append(keyOptions.isEmpty() ? publicKeyLine.trimmed()
                                            : keyOptions + QLatin1Char(' ') + publicKeyLine.trimmed());
    writeAuthorizedKeys();
}

// The write's result is ignored because authorize() may run before the folder exists; start()
// creates the folder and calls this again. With no keys the file holds a single newline, which
// lets nobody in.
void LocalSshd::writeAuthorizedKeys() const
{
    writeFile(path(QStringLiteral("authorized_keys")), (authorized_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

QString LocalSshd::knownHostsFile() const
{
    return path(QStringLiteral("known_hosts"));
}

// Reads the file rather than the process, so the messages can still be had after stop(). An absent
// or unreadable log gives an empty string.
QString LocalSshd::log() const
{
    QFile file(path(QStringLiteral("sshd.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList LocalSshd::clientOptions() const
{
    return {QStringLiteral("-F"), QStringLiteral("none"),
            QStringLiteral("-p"), QString::number(port_),
            QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=") + knownHostsFile(),
            QStringLiteral("-o"), QStringLiteral("GlobalKnownHostsFile=none"),
            QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=yes"),
            QStringLiteral("-o"), QStringLiteral("BatchMode=yes"),
            QStringLiteral("-o"), QStringLiteral("IdentityAgent=none")};
}

bool LocalSshd::start(QString* problem)
{
    // The reason is built before this runs, so a text taken from process_ is complete before
    // stop() destroys that object.
    auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        stop();
        return false;
    };
    if (!QFile::exists(QString::fromLatin1(sshdProgram)))
        return fail(QStringLiteral("There is no %1 (Debian's openssh-server).").arg(QLatin1String(sshdProgram)));
    QDir().mkpath(folder_);
    writeAuthorizedKeys();

    const QString hostKey = path(QStringLiteral("host_key"));
    // An existing key is kept, so a second start() in the same folder shows clients the same host
    // identity, and ssh-keygen never has to ask about overwriting it.
    if (!QFile::exists(hostKey)) {
        QProcess keygen;
        keygen.start(QStringLiteral("ssh-keygen"),
                     {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                      QString(), QStringLiteral("-f"), hostKey});
        if (!keygen.waitForFinished(30000) || keygen.exitCode() != 0)
            return fail(QStringLiteral("ssh-keygen could not make the host key."));
    }

    // Each of the five attempts takes a new port and rewrites both files that name it, known_hosts
    // and sshd_config, so that client and server agree on the port that finally works.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freePort();
        if (port_ == 0)
            return fail(QStringLiteral("No free port on 127.0.0.1."));
        QFile hostPub(hostKey + QStringLiteral(".pub"));
        if (!hostPub.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("The host key's public half is missing."));
        const QByteArray pub = hostPub.readAll().trimmed();
        writeFile(knownHostsFile(), "[127.0.0.1]:" + QByteArray::number(port_) + ' ' + pub + '\n');

        // The port fills %1, and the one call with three arguments then fills %2 to %4 in a single
        // pass, so a percent sign in a path is not taken for a placeholder. StrictModes is off
        // because sshd would otherwise check the owner and mode of the key file and the folders
        // above it.
        const QString config = QStringLiteral(
                                   "ListenAddress 127.0.0.1\n"
                                   "Port %1\n"
                                   "HostKey %2\n"
                                   "PidFile none\n"
                                   "AuthorizedKeysFile %3\n"
                                   "AuthorizedPrincipalsFile none\n"
                                   "StrictModes no\n"
                                   "UsePAM no\n"
                                   "PasswordAuthentication no\n"
                                   "KbdInteractiveAuthentication no\n"
                                   "PubkeyAuthentication yes\n"
                                   "PermitRootLogin prohibit-password\n"
                                   "AllowUsers %4\n"
                                   "PrintMotd no\n"
                                   "Subsystem sftp none\n"
                                   "LogLevel VERBOSE\n")
                                   .arg(port_)
                                   .arg(hostKey, path(QStringLiteral("authorized_keys")), user());
        const QString configPath = path(QStringLiteral("sshd_config"));
        if (!writeFile(configPath, config.toUtf8()))
            return fail(QStringLiteral("The server's configuration could not be written."));

        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::SeparateChannels);
        process_->setStandardOutputFile(QProcess::nullDevice());
        // Appending keeps the messages of earlier attempts, so the final failure text can show why
        // each one ended.
        process_->setStandardErrorFile(path(QStringLiteral("sshd.log")), QIODevice::Append);
        process_->setStandardInputFile(QProcess::nullDevice());
        // The server ends with the test, even when the test dies.
        process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // With -D sshd stays in the foreground, so the QProcess keeps hold of the server itself,
        // and -e sends its messages to standard error, which goes to sshd.log.
        const QStringList sshdArgs = {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), configPath};
        if (getuid() == 0) {
            // As root sshd insists on /run/sshd; a private mount namespace gives it one there only.
            const QString script = QStringLiteral("mount -t tmpfs none /run && mkdir -m 755 /run/sshd && exec \"$0\" \"$@\"");
            // The word after the script becomes $0, the sshd path, and the rest become "$@". The
            // exec at the end lets sshd take over the shell's process id, the one stop() signals.
            process_->start(QStringLiteral("unshare"),
                            QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                        QStringLiteral("sh"), QStringLiteral("-c"), script, QString::fromLatin1(sshdProgram)}
                                + sshdArgs);
        } else {
            process_->start(QString::fromLatin1(sshdProgram), sshdArgs);
        }
        if (!process_->waitForStarted(30000))
            return fail(QStringLiteral("sshd did not start: ") + process_->errorString());

        // The loop ends early when sshd exits, as it does when it cannot bind, so a lost port
        // costs little time. A server that runs but never greets uses up the full 30 seconds
        // before the next attempt.
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && process_->state() == QProcess::Running) {
            if (accepts(port_))
                return true;
            QThread::msleep(50);
        }
        // Another program may have taken the port between the probe and the server's bind.
        process_->kill();
        process_->waitForFinished(5000);
        process_.reset();
    }
    return fail(QStringLiteral("sshd did not take connections: ") + log());
}

// Asks with SIGTERM first and kills only after five seconds without an exit. Calling it before
// start() or twice does nothing.
void LocalSshd::stop()
{
    if (!process_)
        return;
    // The check matters because processId() is 0 when nothing runs, and kill() with 0 would signal
    // the test's own process group.
    if (process_->state() != QProcess::NotRunning) {
        ::kill(pid_t(process_->processId()), SIGTERM);
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}
