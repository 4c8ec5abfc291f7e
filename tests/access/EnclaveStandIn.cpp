#include "EnclaveStandIn.h"

#include "MasterKey.h"
#include "ToolPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {
QByteArray sshString(const QByteArray& bytes)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(bytes.size()), out.data());
    return out + bytes;
}

QByteArray takeString(const QByteArray& blob, qsizetype& at)
{
    const quint32 n = qFromBigEndian<quint32>(blob.constData() + at);
    QByteArray out = blob.mid(at + 4, n);
    at += 4 + n;
    return out;
}

const QByteArray skType = "sk-ecdsa-sha2-nistp256@openssh.com";

QByteArray skBlob(const QByteArray& point)
{
    return sshString(skType) + sshString("nistp256") + sshString(point) + sshString("ssh:");
}

// An unencrypted OpenSSH private key file of a security key, as ssh-keygen -K writes one.
QByteArray handleFile(const QByteArray& point)
{
    QByteArray inner = QByteArray::fromHex("5eed5eed5eed5eed") + sshString(skType) + sshString("nistp256")
        + sshString(point) + sshString("ssh:") + QByteArray(1, '\x01') + sshString("enclave-handle")
        + sshString("") + sshString("");
    for (char pad = 1; inner.size() % 8 != 0; ++pad)
        inner.append(pad);
    QByteArray body = QByteArray("openssh-key-v1", 15) + sshString("none") + sshString("none") + sshString("");
    QByteArray count(4, '\0');
    qToBigEndian<quint32>(1, count.data());
    body += count + sshString(skBlob(point)) + sshString(inner);
    const QByteArray b64 = body.toBase64();
    QByteArray text = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
    for (qsizetype i = 0; i < b64.size(); i += 70)
        text += b64.mid(i, 70) + "\n";
    return text + "-----END OPENSSH PRIVATE KEY-----\n";
}
}

std::optional<std::vector<DeviceCertificate>> StandInCertificates::withLabel(const QString& label) const
{
    std::lock_guard guard(lock_);
    return byLabel_.value(label, std::nullopt);
}

void StandInCertificates::set(const QString& label, std::optional<std::vector<DeviceCertificate>> certificates)
{
    std::lock_guard guard(lock_);
    byLabel_[label] = std::move(certificates);
}

EnclaveStandIn::EnclaveStandIn()
{
    qputenv("QV_ENCLAVE", dir_.path().toLocal8Bit());
    QDir(dir_.path()).mkpath(QStringLiteral("resident"));
    write(QStringLiteral("calls"), {});
    QSettings settings;
    settings.setValue(ToolPaths::scAuthKey, QStringLiteral(QUORVANE_ACCESS_STANDINS "/sc_auth"));
    settings.setValue(ToolPaths::sshKeygenKey, QStringLiteral(QUORVANE_ACCESS_STANDINS "/ssh-keygen"));
    settings.sync();
    DeviceCertificates::use(certificates_);
}

EnclaveStandIn::~EnclaveStandIn()
{
    QSettings settings;
    settings.remove(ToolPaths::scAuthKey);
    settings.remove(ToolPaths::sshKeygenKey);
    settings.sync();
    DeviceCertificates::use(nullptr);
    QDir(MasterKey::folder()).removeRecursively();
}

StandInKey EnclaveStandIn::newKey(const QString& comment)
{
    // A real point from the real ssh-keygen, so the handle passes its checks.
    QTemporaryDir scratch;
    const QString file = scratch.path() + "/k";
    QProcess keygen;
    keygen.start("/usr/bin/ssh-keygen", {"-q", "-t", "ecdsa", "-b", "256", "-N", "", "-f", file});
    keygen.waitForFinished(-1);
    QFile pub(file + ".pub");
    EXPECT_TRUE(pub.open(QIODevice::ReadOnly)) << "ssh-keygen did not make a key";
    const QByteArray blob = QByteArray::fromBase64(pub.readAll().split(' ').value(1));
    qsizetype at = 0;
    takeString(blob, at);
    takeString(blob, at);
    StandInKey key;
    key.point = takeString(blob, at);
    key.publicLine = publicLine(key.point, comment);
    key.handle = handleFile(key.point);
    key.sha256Hash = QString::fromLatin1(QCryptographicHash::hash(key.point, QCryptographicHash::Sha256).toHex());
    key.appLabel = QCryptographicHash::hash(key.point, QCryptographicHash::Sha1);
    key.labelHash = QString::fromLatin1(key.appLabel.toHex());
    return key;
}

QString EnclaveStandIn::publicLine(const QByteArray& point, const QString& comment)
{
    QString line = QString::fromLatin1(skType) + ' ' + QString::fromLatin1(skBlob(point).toBase64());
    if (!comment.isEmpty())
        line += ' ' + comment;
    return line;
}

void EnclaveStandIn::addIdentity(const QString& hash, const QString& protection, const QString& label, const QString& kind)
{
    addRawIdentityLine(kind + "  " + hash + "\t" + protection + " " + label + " (created by test)");
}

void EnclaveStandIn::addRawIdentityLine(const QString& line)
{
    write(QStringLiteral("identities"), (line + '\n').toUtf8(), true);
}

void EnclaveStandIn::setCreateHash(const QString& hash)
{
    write(QStringLiteral("create-hash"), hash.toUtf8());
}

void EnclaveStandIn::failList()
{
    write(QStringLiteral("list-fails"), {});
}

void EnclaveStandIn::failCreate()
{
    write(QStringLiteral("create-fails"), {});
}

void EnclaveStandIn::addResident(int n, const StandInKey& key)
{
    write(QStringLiteral("resident/%1").arg(n), key.handle);
    write(QStringLiteral("resident/%1.pub").arg(n), (key.publicLine + '\n').toUtf8());
}

void EnclaveStandIn::setExport(const QStringList& steps)
{
    write(QStringLiteral("export"), (steps.join('\n') + '\n').toUtf8());
}

void EnclaveStandIn::setCertificates(const QString& label, std::optional<std::vector<DeviceCertificate>> certificates)
{
    certificates_->set(label, std::move(certificates));
}

void EnclaveStandIn::certify(const QString& label, const StandInKey& key)
{
    setCertificates(label, std::vector<DeviceCertificate>{{key.point, key.appLabel}});
}

QStringList EnclaveStandIn::calls() const
{
    QFile file(dir_.path() + "/calls");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void EnclaveStandIn::clearCalls()
{
    write(QStringLiteral("calls"), {});
}

void EnclaveStandIn::write(const QString& name, const QByteArray& bytes, bool append)
{
    QFile file(dir_.path() + '/' + name);
    ASSERT_TRUE(file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
