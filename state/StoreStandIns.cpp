#include "Store.h"

// Until this computer's device access is built, the page load reads no device access.

QCoro::Task<> Store::loadLocalAccess(Company)
{
    co_return;
}
