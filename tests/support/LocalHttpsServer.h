#pragma once

// A small HTTPS server on 127.0.0.1 for tests of the HTTPS probe and the checks built on it. It
// makes its own certificate authority and a server certificate for the host names it is given,
// reads each request's head, records it and sends the answer the test set, then closes.
//   LocalHttpsServer server({"test.acme.example"});
//   server.answer(401, {{"X-Quorvane-Site", binding}});
//   server.routeProbe("test.acme.example");   // HttpsProbe now reaches this server for that name

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>

class LocalHttpsServer : public QTcpServer {
public:
    explicit LocalHttpsServer(const QStringList& hostNames);
    ~LocalHttpsServer() override;

    quint16 port() const { return serverPort(); }
    // The authority that signed the server's certificate; trust it to reach the server.
    const QSslCertificate& authority() const { return authority_; }

    // Every request gets these bytes as its answer (a status line, fields, the blank line).
    void answerRaw(const QByteArray& bytes);
    void answer(int status, const QList<QPair<QByteArray, QByteArray>>& fields = {});
    // Requests are read but never answered, and the connection stays open.
    void stayQuiet();

    // The request heads received so far, each up to and without its blank line.
    const QList<QByteArray>& requests() const { return requests_; }
    // Connections accepted, also those whose handshake failed.
    int connections() const { return connections_; }

    // Points HttpsProbe's host name at this server, trusting its authority unless told not to.
    // Cleared again when the server goes away.
    void routeProbe(const QString& host, bool trusted = true);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslCertificate authority_;
    QSslCertificate certificate_;
    QSslKey key_;
    QByteArray answer_;
    bool quiet_ = false;
    bool routed_ = false;
    QList<QByteArray> requests_;
    int connections_ = 0;
};
