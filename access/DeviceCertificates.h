#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One certificate of a Secure Enclave identity, as the key maker needs it.
struct DeviceCertificate {
    // The external representation of the certificate's public key (an uncompressed P-256 point
    // for a device key); empty when the certificate has no readable key.
    QByteArray publicKey;
    // The key's application label, when the store keeps one.
    std::optional<QByteArray> applicationLabel;
};

// The look-up of identity certificates by label. The built-in one answers from the key store
// (platform/keystore), whose keys the identity tool lists; a test can install its own.
class DeviceCertificates {
public:
    virtual ~DeviceCertificates() = default;

    // Every certificate whose label is exactly `label`; none when the store could not be asked
    // or holds none. Called from worker threads.
    virtual std::optional<std::vector<DeviceCertificate>> withLabel(const QString& label) const = 0;

    static std::shared_ptr<const DeviceCertificates> current();
    // Replaces the look-up for the whole process; null puts the built-in one back.
    static void use(std::shared_ptr<const DeviceCertificates> certificates);
};
