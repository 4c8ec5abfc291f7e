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
    // Starts listening, clearing a socket left by a copy that ended; false when it cannot.
    bool listen();

    const QString& path() const { return path_; }

signals:
    // A later start asked for the main window.
    void showRequested();

private:
    void accept();

    QString path_;
    QLocalServer* server_ = nullptr;
};
