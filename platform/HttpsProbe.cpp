/*
 * Runs a single HTTPS GET and stops as soon as the final answer's head is complete.
 * HttpsProbe::get() creates a ProbeRun, starts it from the event loop and waits for its finished
 * signal. The run checks the request, connects, writes the request once the TLS handshake is done
 * and gathers bytes until parseHead() can read a head. Errors, time-outs and success all end in
 * finish(), which lets just the first outcome through. The test route is process-wide state, read
 * when a run starts.
 */
#include "HttpsProbe.h"

#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace {

// A head larger than this is no answer a check expects.
constexpr qsizetype headLimit = 64 * 1024;

std::optional<HttpsProbe::TestRoute>& testRoute()
{
    static std::optional<HttpsProbe::TestRoute> route;
    return route;
}

// Checks field names in both directions. Control characters, spaces, separators and non-ASCII
// bytes are refused, so a name cannot end its line early or contain a colon.
bool isToken(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == ':' || c == '(' || c == ')' || c == ',' || c == ';'
            || c == '"' || c == '/' || c == '[' || c == ']' || c == '?' || c == '=' || c == '{'
            || c == '}' || c == '\\' || c == '<' || c == '>' || c == '@')
            return false;
    }
    return true;
}

bool hasLineBreak(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n');
}

// Reads one response head ("HTTP/1.x NNN reason" and its fields). None when the text is no head.
std::optional<HttpsHead> parseHead(QByteArrayView text)
{
    // Splitting at the line feed and then dropping a carriage return accepts both line endings.
    const QList<QByteArray> lines = text.toByteArray().split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    auto stripped = [](QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    // In "HTTP/1.1 401" the minor version is at index 7, the space at 8 and the code at 9 to 11,
    // 12 bytes in all. The length is tested first so that these reads stay in range.
    const QByteArray statusLine = stripped(lines.first());
    // "HTTP/1.1 401" with an optional reason after one more space.
    if (statusLine.size() < 12 || !statusLine.startsWith("HTTP/1.") || statusLine.at(8) != ' ')
        return std::nullopt;
    const char minor = statusLine.at(7);
    if (minor != '0' && minor != '1')
        return std::nullopt;
    const QByteArray code = statusLine.mid(9, 3);
    for (char c : code)
        if (c < '0' || c > '9')
            return std::nullopt;
    if (statusLine.size() > 12 && statusLine.at(12) != ' ')
        return std::nullopt;
    HttpsHead head;
    head.status = code.toInt();
    // Three digits can still be too small: "099" becomes 99 and is refused.
    if (head.status < 100)
        return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = stripped(lines.at(i));
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // Covers a missing colon (-1) and an empty name (0). One bad line rejects the whole head.
        if (colon <= 0)
            return std::nullopt;
        const QByteArray name = line.left(colon);
        if (!isToken(name))
            return std::nullopt;
        head.fields.append({name, line.mid(colon + 1).trimmed()});
    }
    return head;
}

// One exchange, used once. It emits finished a single time, also when start() refuses the request
// before a socket exists.
class ProbeRun : public QObject {
    Q_OBJECT
public:
    explicit ProbeRun(HttpsProbeRequest request) : request_(std::move(request))
    {
        idle_.setSingleShot(true);
        total_.setSingleShot(true);
        connect(&idle_, &QTimer::timeout, this, [this] { fail(QStringLiteral("no progress in time")); });
        connect(&total_, &QTimer::timeout, this, [this] { fail(QStringLiteral("the exchange took too long")); });
    }

    void start()
    {
        const QUrl& url = request_.url;
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
            fail(QStringLiteral("not an https address"));
            return;
        }
        // A line break in a value would start another header line in the request text, so it is
        // refused before connecting.
        for (const auto& [name, value] : request_.fields) {
            if (!isToken(name) || hasLineBreak(value)) {
                fail(QStringLiteral("a request field is not valid"));
                return;
            }
        }
        const QString host = url.host();
        const quint16 port = static_cast<quint16>(url.port(443));

        socket_ = new QSslSocket(this);
        socket_->setProxy(QNetworkProxy::NoProxy);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // parseHead() understands only the HTTP/1.x text form, so no other protocol is offered.
        tls.setAllowedNextProtocols({QByteArrayLiteral("http/1.1")});
        tls.setSessionTicket({});

        QString connectHost = host;
        quint16 connectPort = port;
        const auto& route = testRoute();
        // Only the place to connect to changes; `host` stays the name the certificate is checked
        // against. A non-empty `trusted` list replaces the authorities for this connection alone.
        if (route && route->host.compare(host, Qt::CaseInsensitive) == 0) {
            connectHost = route->address.toString();
            connectPort = route->port;
            if (!route->trusted.isEmpty())
                tls.setCaCertificates(route->trusted);
        }
        socket_->setSslConfiguration(tls);

        connect(socket_, &QSslSocket::connected, this, [this] { idle_.start(request_.idleTimeout); });
        connect(socket_, &QSslSocket::encrypted, this, &ProbeRun::sendRequest);
        connect(socket_, &QSslSocket::readyRead, this, &ProbeRun::readHead);
        connect(socket_, &QSslSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { fail(socket_->errorString()); });
        // The errors are never ignored, so a certificate that fails the check ends the run before
        // sendRequest() writes anything.
        connect(socket_, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            fail(errors.isEmpty() ? QStringLiteral("TLS failed") : errors.first().errorString());
        });
        connect(socket_, &QSslSocket::disconnected, this,
            [this] { fail(QStringLiteral("the connection closed before the answer's head")); });

        // Both timers run before the connection is made, so the name lookup counts too. Progress
        // restarts idle_ but never total_, which bounds a server that sends slowly without
        // pausing.
        idle_.start(request_.idleTimeout);
        total_.start(request_.totalTimeout);
        socket_->connectToHostEncrypted(connectHost, connectPort, host);
    }

signals:
    void finished(HttpsProbeResult result);

private:
    void sendRequest()
    {
        if (done_)
            return;
        idle_.start(request_.idleTimeout);
        const QUrl& url = request_.url;
        QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        // The fragment and any user name or password in the address are never sent.
        const QByteArray authority = url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
        QByteArray text = "GET " + target + " HTTP/1.1\r\nHost: " + authority + "\r\n";
        for (const auto& [name, value] : request_.fields)
            text += name + ": " + value + "\r\n";
        text += "Connection: close\r\n\r\n";
        socket_->write(text);
    }

    void readHead()
    {
        if (done_)
            return;
        idle_.start(request_.idleTimeout);
        // The search covers the whole buffer, so an end mark split between two reads is still
        // found.
        buffer_ += socket_->readAll();
        for (;;) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0) {
                if (buffer_.size() > headLimit)
                    fail(QStringLiteral("the answer's head is too large"));
                return;
            }
            const auto head = parseHead(QByteArrayView(buffer_).first(end));
            if (!head) {
                fail(QStringLiteral("the answer is no HTTP"));
                return;
            }
            // Interim answers (100 Continue, 103 Early Hints) come before the real one.
            if (head->status >= 100 && head->status < 200 && head->status != 101) {
                // Drops the interim head and its 4-byte end mark, then looks again, because the
                // real head may have come in the same read and no further readyRead is certain.
                // "HTTP/1.1 100 Continue" ends at 21, so 25 bytes go.
                buffer_.remove(0, end + 4);
                continue;
            }
            HttpsProbeResult result;
            result.head = *head;
            result.head->url = request_.url;
            finish(std::move(result));
            return;
        }
    }

    void fail(const QString& why)
    {
        HttpsProbeResult result;
        result.failure = why;
        finish(std::move(result));
    }

    void finish(HttpsProbeResult result)
    {
        if (done_)
            return;
        // Set before anything else, so a signal raised while closing cannot report a second
        // outcome.
        done_ = true;
        idle_.stop();
        total_.stop();
        if (socket_) {
            // Disconnected first because abort() can emit disconnected, which would call fail().
            // The socket is not deleted here, as this may run inside one of its signals; it goes
            // with its parent.
            socket_->disconnect(this);
            socket_->abort();
        }
        emit finished(std::move(result));
    }

    HttpsProbeRequest request_;
    QPointer<QSslSocket> socket_;
    QTimer idle_;
    QTimer total_;
    QByteArray buffer_;
    bool done_ = false;
};

} // namespace

std::optional<QByteArray> HttpsHead::field(QByteArrayView name) const
{
    // A field that is present but empty gives an empty value, which stays distinct from an absent
    // one.
    std::optional<QByteArray> value;
    for (const auto& [fieldName, fieldValue] : fields) {
        if (fieldName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (value)
            *value += ", " + fieldValue;
        else
            value = fieldValue;
    }
    return value;
}

QCoro::Task<HttpsProbeResult> HttpsProbe::get(HttpsProbeRequest request)
{
    // The run starts from the event loop, after this coroutine waits for its end.
    auto* run = new ProbeRun(std::move(request));
    QTimer::singleShot(0, run, [run] { run->start(); });
    HttpsProbeResult result = co_await qCoro(run, &ProbeRun::finished);
    // Deferred because the coroutine may resume while the run is still emitting finished.
    run->deleteLater();
    co_return result;
}

// Applies to each run whose start() comes later, until it is replaced; passing nothing removes the
// route.
void HttpsProbe::setTestRoute(std::optional<TestRoute> route)
{
    testRoute() = std::move(route);
}

#include "HttpsProbe.moc"
