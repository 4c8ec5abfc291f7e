#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The device owner's approval: the person at this computer proves they own the account before a
// secret is read or an owner password is reset. The one in use is current(); tests put a fake there
// with setCurrent().
class OwnerApproval {
public:
    enum class Outcome {
        approved,
        cancelled,   // the person cancelled the prompt
        failed,      // the prompt was answered, but not with the owner's proof
        unavailable, // this computer cannot ask (no way to check the owner here)
    };

    virtual ~OwnerApproval() = default;

    // Whether the owner can be asked at all; when false, ask() gives `unavailable` without a prompt.
    virtual bool canAsk() const = 0;

    // Asks the owner with `reason` as the prompt's text and `cancelTitle` on its cancel button, and
    // resumes on the main thread. The answer the person typed is never kept or handed on.
    virtual QCoro::Task<Outcome> ask(QString reason, QString cancelTitle) = 0;

    static OwnerApproval& current();
    // Makes `approval` the one in use (nothing: the desktop's own) and gives back the one before.
    static OwnerApproval* setCurrent(OwnerApproval* approval);
};
