#pragma once

#include "Keyring.h"

// The desktop's keyring through the Secret Service (QtKeychain), with the insecure fallback off:
// where no keyring answers, the secret is refused rather than written to a settings file.
class SecretKeyring : public Keyring {
public:
    QCoro::Task<bool> contains(QString service, QString account) override;
    QCoro::Task<std::optional<QString>> read(QString service, QString account) override;
    QCoro::Task<> write(QString service, QString account, QString secret, QString label) override;
    QCoro::Task<> remove(QString service, QString account) override;
};
