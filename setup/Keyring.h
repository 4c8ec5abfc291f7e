#pragma once

#include "UserError.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The system keyring as the settings use it: one secret per service and account. The one in use
// is current() (the desktop's Secret Service, never a plain file); tests put a fake there with
// setCurrent().
class Keyring {
public:
    // The keyring could not be asked or did not do what it was asked (missing, locked, refused);
    // the text is the keyring's own description.
    class Failure : public UserError {
    public:
        using UserError::UserError;
    };

    virtual ~Keyring() = default;

    // The secret, or nothing when no such item is kept. Throws Failure.
    virtual QCoro::Task<std::optional<QString>> read(QString service, QString account) = 0;
    // Whether an item is kept, reading no more of it than the keyring must. Throws Failure.
    virtual QCoro::Task<bool> contains(QString service, QString account);
    // Keeps one item for the service and account, replacing its secret; `label` is the name the
    // desktop's keyring manager shows for it. Throws Failure.
    virtual QCoro::Task<> write(QString service, QString account, QString secret, QString label) = 0;
    // Deletes the item; an item that is not there is no failure. Throws Failure.
    virtual QCoro::Task<> remove(QString service, QString account) = 0;

    static Keyring& current();
    static Keyring* setCurrent(Keyring* keyring);
};
