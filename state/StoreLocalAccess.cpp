#include "Store.h"

#include "Engine.h"
#include "EngineReads.h"
#include "LocalDeviceTarget.h"

#include <QPointer>

#include <exception>

namespace {

const QString setupRequired = QStringLiteral("setup-required");

// A Live that was not set up yet is asked again at most this often.
constexpr qint64 rediscoverGapMs = 180 * 1000;

} // namespace

void Store::take(const LocalAccessReading& reading, const QString& companyId)
{
    const QString shown = reading.shown();
    localReadings.put(companyId, reading);
    localAccess.put(companyId, shown);
    // A problem stays only while the word it was recorded under is still shown.
    if (const ConnectProblem* problem = connectProblems.entry(companyId)) {
        if (!problem->shown || *problem->shown != shown)
            connectProblems.remove(companyId);
    }
}

QCoro::Task<> Store::readLocalAccess(Company company)
{
    const QPointer<Store> self(this);
    const QString id = company.id;
    const QStringList words = LocalDeviceTarget::ordinary.status(id);
    // A failed read keeps the last reading and says nothing.
    std::optional<LocalAccessReading> reading = co_await quietRead<LocalAccessReading>(words);
    if (!self || !reading)
        co_return;
    take(*reading, id);
}

QCoro::Task<> Store::loadLocalAccess(Company company)
{
    if (!company.usesLocalDevice())
        co_return;
    const QString id = company.id;
    // A running connect flow holds the company; its own reads go through take().
    if (connecting.contains(id))
        co_return;
    const QPointer<Store> self(this);

    co_await readLocalAccess(company);
    if (!self)
        co_return;

    const LocalAccessReading* reading = localReadings.entry(id);
    if (!reading || reading->shown() != setupRequired || !reading->canDiscover.value_or(false))
        co_return;
    const QDateTime now = accessClock();
    if (const auto last = lastDiscover.find(id); last != lastDiscover.end() && last->second.msecsTo(now) <= rediscoverGapMs)
        co_return;
    if (connecting.contains(id))
        co_return;

    // Set before the call, whatever it gives, so a Live that keeps failing is not asked each time.
    lastDiscover[id] = now;
    const QStringList words = LocalDeviceTarget::ordinary.discovery(id);
    bool discovered = false;
    try {
        [[maybe_unused]] const LocalOffer offer = co_await Engine::call<LocalOffer>(words);
        discovered = true;
    } catch (const std::exception&) {
        discovered = false;
    }
    if (!self || !discovered)
        co_return;
    co_await readLocalAccess(company);
}

QCoro::Task<> Store::loadAllLocalAccess()
{
    const QPointer<Store> self(this);
    // The companies of the status as it is now; a read during the loop does not change the list.
    const std::vector<Company> list = companies();
    for (const Company& company : list) {
        if (!company.usesLocalDevice())
            continue;
        co_await loadLocalAccess(company);
        if (!self)
            co_return;
    }
}
