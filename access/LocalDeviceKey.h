#pragma once

#include "LocalDeviceProfile.h"
#include "LocalDeviceTarget.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>

// The device keys with which this computer reaches a company's Live or Test copy: a Secure
// Enclave identity made with sc_auth, and its ssh handle exported into a private key folder that
// the engine later finds by the key's UUID. Never instantiated.
class LocalDeviceKey {
public:
    LocalDeviceKey() = delete;

    struct Identity {
        QString publicKey;     // the OpenSSH public key line, without a line feed
        QString handle;        // path of the folder's "key" file
        QString keychainHash;  // the identity hash exactly as sc_auth listed it
    };

    // Makes the key, or finds and reuses it, and leaves its folder complete. Throws
    // MasterKey::Failure with a sentence for the user, or SystemError for file and process
    // failures. Blocks while its tools run: call it off the main thread.
    static Identity create(const QString& company, LocalDeviceProfile profile, const QUuid& keyID,
                           LocalDeviceTarget target);

    // create() on a tool thread, awaited: the coroutine resumes on its own thread with the
    // identity or the failure.
    static QCoro::Task<Identity> createInBackground(QString company, LocalDeviceProfile profile, QUuid keyID,
                                                    LocalDeviceTarget target);
};
