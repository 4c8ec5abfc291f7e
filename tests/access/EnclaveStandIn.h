#pragma once

#include "DeviceCertificates.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

// A real P-256 key as a device key would export it: the point, the security-key public line and
// an OpenSSH handle file that the real ssh-keygen reads.
struct StandInKey {
    QByteArray point;
    QString publicLine;
    QByteArray handle;
    QString sha256Hash;    // 64 hex digits: SHA-256 of the point
    QByteArray appLabel;   // 20 bytes, as the keychain names the key
    QString labelHash;     // 40 hex digits of appLabel
};

class StandInCertificates final : public DeviceCertificates {
public:
    std::optional<std::vector<DeviceCertificate>> withLabel(const QString& label) const override;
    void set(const QString& label, std::optional<std::vector<DeviceCertificate>> certificates);

private:
    mutable std::mutex lock_;
    QMap<QString, std::optional<std::vector<DeviceCertificate>>> byLabel_;
};

// The stand-in tools of tests/access/standins wired in through the tool-path settings, their
// state folder, and the certificate look-up. Removes the key folder when it ends.
class EnclaveStandIn {
public:
    EnclaveStandIn();
    ~EnclaveStandIn();

    static StandInKey newKey(const QString& comment = QString());
    static QString publicLine(const QByteArray& point, const QString& comment = QString());

    void addIdentity(const QString& hash, const QString& protection, const QString& label,
                     const QString& kind = QStringLiteral("p-256-ne"));
    void addRawIdentityLine(const QString& line);
    void setCreateHash(const QString& hash);
    void failList();
    void failCreate();
    void addResident(int n, const StandInKey& key);
    void setExport(const QStringList& steps);
    void setCertificates(const QString& label, std::optional<std::vector<DeviceCertificate>> certificates);
    // A certificate for `key` under `label`, with its application label.
    void certify(const QString& label, const StandInKey& key);

    QStringList calls() const;
    void clearCalls();
    QString folder() const { return dir_.path(); }

private:
    void write(const QString& name, const QByteArray& bytes, bool append = false);

    QTemporaryDir dir_;
    std::shared_ptr<StandInCertificates> certificates_ = std::make_shared<StandInCertificates>();
};
