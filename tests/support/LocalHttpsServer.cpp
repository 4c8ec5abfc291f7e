/*
 * Runs a TLS server on the loopback address that records each request head and sends a canned
 * answer, or none while it is quiet. The constructor makes a test authority in memory, signs a
 * server certificate for the given host names with it, hands both to Qt and listens. answer(),
 * answerRaw() and stayQuiet() change what later requests get, on connections already open too.
 * routeProbe() directs HttpsProbe here through a static setting, which the destructor takes back.
 */
#include "LocalHttpsServer.h"

#include "HttpsProbe.h"

#include <QSslSocket>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

Key newKey()
{
    // An elliptic curve key, which the QSsl::Ec passed to QSslKey in the constructor has to match.
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    require(key != nullptr, "no key");
    return key;
}

// The context carries both certificates because some values are computed from them: "hash" from
// the subject's public key, "keyid:always" from the issuer's key identifier. Those must be in
// place before the call.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_nconf_nid(nullptr, &context, nid, value.c_str());
    require(extension != nullptr, "bad extension");
    X509_add_ext(cert, extension, -1);
    // X509_add_ext() stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// An unsigned certificate for `key`, named as issued by `issuer` (by itself when that is null).
Cert newCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer)
{
    Cert cert(X509_new(), &X509_free);
    require(cert != nullptr, "no certificate");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago, so a slightly differing clock does not reject it, until seven days
    // from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
        reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The signature is left to the caller, since it covers the extensions and these are added
    // afterwards.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

QByteArray pem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // Copies the text, because data points into memory that BIO_free() releases.
    QByteArray text(data, size);
    BIO_free(bio);
    return text;
}

QByteArray pem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher and no passphrase, so the key is written unencrypted and QSslKey can read it
    // without one.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray text(data, size);
    BIO_free(bio);
    return text;
}

} // namespace

LocalHttpsServer::LocalHttpsServer(const QStringList& hostNames)
{
    const Key authorityKey = newKey();
    const Cert authority = newCertificate(authorityKey.get(), "Quorvane Test Authority", 1, nullptr);
    addExtension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Needed before the server certificate is made: its authority key identifier below is taken
    // from this one.
    addExtension(authority.get(), authority.get(), NID_subject_key_identifier, "hash");
    // Signed after the last extension, as a later change would break the signature. X509_sign()
    // returns the signature's size, and zero on failure.
    require(X509_sign(authority.get(), authorityKey.get(), EVP_sha256()) > 0, "cannot sign authority");

    const Key serverKey = newKey();
    const QByteArray commonName = hostNames.value(0, QStringLiteral("localhost")).toUtf8();
    // Serial 2, because the authority used 1 for itself and an issuer's serials must differ.
    const Cert server = newCertificate(serverKey.get(), commonName.constData(), 2, authority.get());
    std::string names;
    for (const QString& host : hostNames)
        names += (names.empty() ? "DNS:" : ",DNS:") + host.toStdString();
    // An empty list adds no alternative names, and the common name falls back to localhost.
    if (!names.empty())
        addExtension(server.get(), authority.get(), NID_subject_alt_name, names);
    addExtension(server.get(), authority.get(), NID_basic_constraints, "CA:FALSE");
    addExtension(server.get(), authority.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), authority.get(), NID_authority_key_identifier, "keyid:always");
    require(X509_sign(server.get(), authorityKey.get(), EVP_sha256()) > 0, "cannot sign server");

    authority_ = QSslCertificate(pem(authority.get()));
    certificate_ = QSslCertificate(pem(server.get()));
    key_ = QSslKey(pem(serverKey.get()), QSsl::Ec);
    // Qt reports unreadable PEM through null objects, not exceptions, so it is checked here.
    require(!authority_.isNull() && !certificate_.isNull() && !key_.isNull(), "Qt cannot read it");

    // Set before listening, so a test that scripts no answer gets a plain server error.
    answer(500);
    // Port 0 lets the system pick a free port; port() tells which one.
    require(listen(QHostAddress::LocalHost, 0), "cannot listen");
}

LocalHttpsServer::~LocalHttpsServer()
{
    // Only a server that set the route clears it, so destroying another one leaves it in place.
    if (routed_)
        HttpsProbe::setTestRoute(std::nullopt);
}

void LocalHttpsServer::answerRaw(const QByteArray& bytes)
{
    answer_ = bytes;
    // Scripting an answer also ends stayQuiet(), whichever of the two answer methods is used.
    quiet_ = false;
}

void LocalHttpsServer::answer(int status, const QList<QPair<QByteArray, QByteArray>>& fields)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " Test\r\n";
    for (const auto& [name, value] : fields)
        text += name + ": " + value + "\r\n";
    text += "Content-Length: 0\r\nConnection: close\r\n\r\n";
    answerRaw(text);
}

void LocalHttpsServer::stayQuiet()
{
    quiet_ = true;
}

void LocalHttpsServer::routeProbe(const QString& host, bool trusted)
{
    HttpsProbe::TestRoute route;
    route.host = host;
    route.address = QHostAddress::LocalHost;
    route.port = port();
    // Without trust, the system's store decides, which never holds this authority.
    if (trusted)
        route.trusted = {authority_};
    HttpsProbe::setTestRoute(route);
    routed_ = true;
}

void LocalHttpsServer::incomingConnection(qintptr descriptor)
{
    ++connections_;
    // The server is the parent, so sockets still open are deleted along with it.
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    socket->setLocalCertificateChain({certificate_, authority_});
    socket->setPrivateKey(key_);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // Shared with the handler below, because a request head may arrive in several pieces.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Keeps the request line and fields without the closing blank line; bytes already received
        // after it are dropped.
        requests_.append(buffer->left(end));
        buffer->clear();
        if (quiet_)
            return;
        socket->write(answer_);
        // Closes only after the pending answer has been written.
        socket->disconnectFromHost();
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Covers errors that leave the socket unconnected without a disconnected signal. If both
    // handlers run, repeated deleteLater() calls still delete it once.
    connect(socket, &QSslSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError) {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    });
    // Started last, so the handlers are connected before the handshake can bring data or errors.
    socket->startServerEncryption();
}
