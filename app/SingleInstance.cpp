#include "SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray showWord = QByteArrayLiteral("show\n");

// The peer runs as this user; another user's process is neither heard nor told anything.
bool sameUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == getuid();
}

} // namespace

QString SingleInstance::defaultPath()
{
    // The runtime folder is the user's own (mode 0700); Qt makes one when the session has none.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    return folder + QStringLiteral("/quorvane-") + QString::number(getuid());
}

SingleInstance::SingleInstance(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
    if (lock_ >= 0)
        ::close(lock_);
}

bool SingleInstance::handOff(int milliseconds) const
{
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(milliseconds) || !sameUser(socket))
        return false;
    socket.write(showWord);
    if (!socket.waitForBytesWritten(milliseconds))
        return false;
    // What was written stays readable for the running copy after this end closes.
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    // Two copies started together would both find no socket and both listen: the lock decides.
    if (lock_ < 0) {
        const QByteArray lockPath = QFile::encodeName(path_ + QStringLiteral(".lock"));
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_uid == ::getuid()) {
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                return false;
            }
            lock_ = fd;
        } else {
            // A lock that is not this user's own decides nothing; the socket is still checked.
            if (fd >= 0)
                ::close(fd);
            std::fprintf(stderr, "Quorvane cannot use its lock file %s; two copies started at once may both run.\n",
                lockPath.constData());
        }
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (!server_->listen(path_)) {
        // With the lock held, a socket there was left by a copy that ended.
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_)) {
            std::fprintf(stderr, "Quorvane cannot listen on %s (%s); a later start will not find this copy.\n",
                QFile::encodeName(path_).constData(), server_->errorString().toLocal8Bit().constData());
            if (lock_ < 0)
                return false;
        }
    }
    return true;
}

bool SingleInstance::listening() const
{
    return server_ && server_->isListening();
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!sameUser(*socket) || connections_ >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connections_;
        // A later start writes one short line at once; holding memory or a place longer is not one.
        socket->setReadBufferSize(maxRequestBytes);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this] { --connections_; });
        QTimer::singleShot(idleMilliseconds, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= maxRequestBytes)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(maxRequestBytes);
            socket->disconnectFromServer();
            if (line == showWord)
                emit showRequested();
        });
    }
}
