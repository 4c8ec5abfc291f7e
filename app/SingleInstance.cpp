#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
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
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (server_->listen(path_))
        return true;
    // Nobody answered on it: a copy that ended without closing it left the socket behind.
    QLocalServer::removeServer(path_);
    return server_->listen(path_);
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine(64);
            socket->disconnectFromServer();
            if (line == showWord)
                emit showRequested();
        });
    }
}
