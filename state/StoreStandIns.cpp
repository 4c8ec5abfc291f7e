#include "Store.h"

// Until this computer's device access and the login start are built, the page load reads no
// device access and the companies chosen for login are not started.

QCoro::Task<> Store::loadLocalAccess(Company)
{
    co_return;
}

QCoro::Task<> Store::startLoginCompanies(std::set<QString>)
{
    co_return;
}
