/*
 * Builds three of the workbench's pages and names each one's object. The pages are created without
 * a parent, so the caller must take ownership. They are handed the company's or server's id rather
 * than the record itself, and the server page gets no window title here.
 */
#include "WorkbenchPages.h"

#include "OwnerPasswordList.h"
#include "ServerHome.h"
#include "ServerLine.h"
#include "Store.h"
#include "TryDrawer.h"

namespace WorkbenchPages {

QWidget* tryChange(Store& store, const Company& company, std::function<void()> close, StreamRun&)
{
    auto* page = new TryDrawer(store, company.id);
    page->setObjectName(QStringLiteral("tryChangePage"));
    page->setWindowTitle(tryChangeTitle);
    page->setCloseAction(std::move(close));
    return page;
}

QWidget* server(Store& store, const ServerLine& server)
{
    auto* page = new ServerHome(store, server.id);
    page->setObjectName(QStringLiteral("serverPage"));
    return page;
}

QWidget* ownerPassword(Store& store)
{
    auto* page = new OwnerPasswordList(store);
    page->setObjectName(QStringLiteral("ownerPasswordPage"));
    page->setWindowTitle(ownerPasswordTitle);
    return page;
}

} // namespace WorkbenchPages
