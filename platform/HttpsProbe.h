#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// The head of an HTTPS answer: status and header fields as they came, the body never read.
struct HttpsHead {
    int status = 0;
    // The address that answered. Redirects are never followed, so it is the requested one.
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> fields;

    // The field's value, its name compared without regard to case; repeated fields are joined
    // with ", " as HTTP allows. None when the field is absent.
    std::optional<QByteArray> field(QByteArrayView name) const;
};

struct HttpsProbeRequest {
    QUrl url;
    // Extra request header fields, such as Accept. Host and Connection are set by the probe.
    QList<QPair<QByteArray, QByteArray>> fields;
    // Longest wait for any progress (connection, handshake, the next bytes of the head).
    std::chrono::milliseconds idleTimeout{5000};
    // Longest time for the whole exchange, up to the end of the head.
    std::chrono::milliseconds totalTimeout{8000};
};

struct HttpsProbeResult {
    std::optional<HttpsHead> head;
    // Why no head came (connection, TLS, time-out, a reply that is no HTTP), for logs only.
    QString failure;

    bool answered() const { return head.has_value(); }
};

// One bare HTTPS GET whose answer head decides something: a fresh connection for each call, no
// cookies, cache, credentials or proxy, no redirect followed, the server's certificate checked
// against the system's trust store and the address's host name. Never throws.
class HttpsProbe {
public:
    static QCoro::Task<HttpsProbeResult> get(HttpsProbeRequest request);

    // Tests point one host name at a local server and trust the certificates given for it; the
    // certificate is still checked against the host name. Not used outside tests.
    struct TestRoute {
        QString host;
        QHostAddress address;
        quint16 port = 0;
        QList<QSslCertificate> trusted;
    };
    static void setTestRoute(std::optional<TestRoute> route);
};
