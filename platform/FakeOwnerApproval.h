#pragma once

#include "OwnerApproval.h"

#include <QStringList>

// Test double: answers every request with `outcome` and keeps the reasons it was asked with.
class FakeOwnerApproval : public OwnerApproval {
public:
    Outcome outcome = Outcome::approved;
    QStringList reasons;
    QStringList cancelTitles;

    bool canAsk() const override { return outcome != Outcome::unavailable; }

    QCoro::Task<Outcome> ask(QString reason, QString cancelTitle) override
    {
        reasons.append(reason);
        cancelTitles.append(cancelTitle);
        co_return outcome;
    }
};
