#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One copy of the program per user: the first copy listens on a local socket in the user's
// runtime folder; a later start hands "show" to it and ends. Only processes of the same user are
// heard.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket of this user: "quorvane-" and the user id, in the runtime folder.
    static QString defaultPath();

    explicit SingleInstance(QString path = defaultPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks a running copy to show its main window; true when one took the message.
    bool handOff(int milliseconds = 2000) const;
    // Becomes the one copy: takes the user's lock (held as long as this object lives), then listens,
    // clearing a socket left by a copy that ended. False when another copy holds the lock; a copy
    // that holds it but cannot listen says so on standard error and runs on unheard.
    bool listen();
    // Whether this copy listens for later starts.
    bool listening() const;

    // What one later start may do: the bytes it may send, how long it may stay, and how many may
    // be connected at once. Past any of these it is cut off.
    static constexpr int maxRequestBytes = 64;
    static constexpr int idleMilliseconds = 3000;
    static constexpr int maxConnections = 16;

    const QString& path() const { return path_; }

signals:
    // A later start asked for the main window.
    void showRequested();

private:
    void accept();

    QString path_;
    QLocalServer* server_ = nullptr;
    int lock_ = -1;
    int connections_ = 0;
};
