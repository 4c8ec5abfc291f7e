#include "WorkbenchPages.h"

#include "ServerLine.h"
#include "Store.h"

namespace {

// Stands in for a page that is not in place yet: its title, nothing else.
QWidget* standIn(const QString& title, const QString& name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    page->setWindowTitle(title);
    return page;
}

} // namespace

namespace WorkbenchPages {

QWidget* tryChange(Store&, const Company&, std::function<void()>, StreamRun&)
{
    return standIn(tryChangeTitle, QStringLiteral("tryChangePage"));
}

QWidget* server(Store&, const ServerLine& server)
{
    return standIn(server.name, QStringLiteral("serverPage"));
}

QWidget* ownerPassword(Store&)
{
    return standIn(ownerPasswordTitle, QStringLiteral("ownerPasswordPage"));
}

} // namespace WorkbenchPages
