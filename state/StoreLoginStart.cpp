/*
 * Starts the companies chosen for login one after the other. scheduleLoginStart() leaves the ids
 * in pendingLoginStarts and, if there is a status already, asks for a refresh.
 * startLoginCompanies() walks a set of ids and sends companies that use local device access
 * through startLocalAtLogin(), the others through act().
 */
#include "Store.h"

#include "Engine.h"
#include "EngineReads.h"
#include "FailureText.h"
#include "LoginStartChoice.h"

#include <QPointer>
#include <QStringList>

namespace {

// The answer of "local-start".
struct LocalStartResult {
    QString state;

    static LocalStartResult fromJson(const Json::Fields& f) { return {f.req<QString>("state")}; }
};

} // namespace

void Store::scheduleLoginStart()
{
    std::set<QString> ids = LoginStartChoice::companyIDs();
    if (ids.empty())
        return;
    pendingLoginStarts = std::move(ids);
    // Without a status yet, the first successful read takes the set.
    if (status())
        refresh(false);
}

QCoro::Task<> Store::startLoginCompanies(std::set<QString> companyIds)
{
    const QPointer<Store> self(this);
    // A set holds its ids in ascending order.
    for (const QString& id : companyIds) {
        // The status is read again for each id: a company may have started meanwhile.
        const Company* found = listedCompany(id);
        if (!found || found->isLive() || busy.contains(id))
            continue;
        // Copied because found points into the store's list, which a refresh during the wait can
        // replace.
        Company company = *found;
        if (company.usesLocalDevice()) {
            co_await startLocalAtLogin(std::move(company));
        } else {
            QStringList words{QStringLiteral("start"), id};
            co_await act(id, std::move(words));
        }
        if (!self)
            co_return;
    }
}

QCoro::Task<> Store::startLocalAtLogin(Company company)
{
    const QPointer<Store> self(this);
    const QString id = company.id;
    // Held until the last refresh below is done, so startLoginCompanies() skips the company while
    // its old state may still be listed.
    busy.insert(id);

    const QStringList words{QStringLiteral("local-start"), id};
    EngineReading<LocalStartResult> reading = co_await readOrFailure<LocalStartResult>(words);
    if (!self)
        co_return;

    if (!reading.answer) {
        message = reading.failure;
    } else if (reading.answer->state != QLatin1String("starting")
        && reading.answer->state != QLatin1String("running")) {
        co_await refresh(false);
        if (!self)
            co_return;
        // presence() below works from the shown access word, so that is read again before the line
        // is taken.
        co_await loadLocalAccess(company);
        if (!self)
            co_return;
        const Company* now = listedCompany(id);
        // A company that is merely stopped has an empty line, so the general sentence takes its
        // place.
        const QString line = presence(now ? *now : company).line;
        message = company.name + QStringLiteral(" did not start. ")
            + (line.isEmpty() ? QStringLiteral("Open Quorvane to see what it needs.")
                              : line + QStringLiteral(" Open Quorvane to continue."));
    }
    co_await refresh(false);
    if (!self)
        co_return;
    busy.remove(id);
}
