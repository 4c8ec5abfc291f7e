#include "OwnerApproval.h"

#include "PasswordApproval.h"
#include "ServiceSeam.h"

namespace {

// The desktop's own: the account password, checked by the system through PAM.
ServiceSeam<OwnerApproval, PasswordApproval> seam;

} // namespace

OwnerApproval& OwnerApproval::current()
{
    return seam.current();
}

OwnerApproval* OwnerApproval::setCurrent(OwnerApproval* approval)
{
    return seam.choose(approval);
}
