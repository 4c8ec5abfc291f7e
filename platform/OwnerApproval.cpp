#include "OwnerApproval.h"

#include "ServiceSeam.h"

namespace {

// Until this computer has a way to check the owner, every request is unavailable.
class NoOwnerApproval : public OwnerApproval {
public:
    bool canAsk() const override { return false; }
    QCoro::Task<Outcome> ask(QString, QString) override { co_return Outcome::unavailable; }
};

ServiceSeam<OwnerApproval, NoOwnerApproval> seam;

} // namespace

OwnerApproval& OwnerApproval::current()
{
    return seam.current();
}

OwnerApproval* OwnerApproval::setCurrent(OwnerApproval* approval)
{
    return seam.choose(approval);
}
