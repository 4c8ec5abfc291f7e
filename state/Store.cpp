/*
 * Sets up the store, starts its poll and first status read, and gathers field assignments into one
 * queued signal. The start task probes the engine's commands before it asks for a status. The
 * lookups go to the status field on each call, so references and pointers into it last only until
 * the next status assignment.
 */
#include "Store.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int pollInterval = 2000;

const std::vector<Company>& noCompanies()
{
    static const std::vector<Company> none;
    return none;
}

const std::vector<ServerLine>& noServers()
{
    static const std::vector<ServerLine> none;
    return none;
}

} // namespace

Store::Store(PointWarmer warmPoint, QObject* parent) : QObject(parent)
{
    // The warmer may finish after the store is gone; the guarded pointer then makes its call do
    // nothing.
    const QPointer<Store> self(this);
    const auto warmed = [self] {
        if (self)
            self->pointWarm = true;
    };
    if (warmPoint) {
        warmPoint(warmed);
    } else {
        // Nothing to prepare: warm as soon as the event loop turns.
        QMetaObject::invokeMethod(this, warmed, Qt::QueuedConnection);
    }

    // Scheduled before the start task runs, so ticks begin 2 seconds after creation whatever
    // the probe is doing. Never stopped; it goes with the store.
    timer_ = new QTimer(this);
    timer_->setInterval(pollInterval);
    connect(timer_, &QTimer::timeout, this, &Store::pollTick);
    timer_->start();

    startUp();
}

Store::~Store() = default;

void Store::fieldChanged()
{
    // Counted before the early return, so presences kept for an older count go stale even while a
    // signal is already queued.
    ++changeCount_;
    if (changePending_)
        return;
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so an assignment made by a receiver queues another one
            // instead of being lost.
            changePending_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> Store::startUp()
{
    const QPointer<Store> self(this);
    co_await probeCommands();
    if (!self)
        co_return;
    co_await statusRefresh.run(false, statusRead());
}

const std::vector<Company>& Store::companies() const
{
    return status() ? status()->companies : noCompanies();
}

const Company* Store::listedCompany(const QString& id) const
{
    for (const Company& company : companies())
        if (company.id == id)
            return &company;
    return nullptr;
}

const Company* Store::current() const
{
    const std::vector<Company>& all = companies();
    if (all.empty())
        return nullptr;
    // A selected id that the status no longer lists falls back to the first company, while the
    // selection itself stays.
    if (selected())
        if (const Company* chosen = listedCompany(*selected()))
            return chosen;
    return &all.front();
}

const std::vector<ServerLine>& Store::servers() const
{
    return status() && status()->servers ? *status()->servers : noServers();
}

QString Store::serverTag(const QString& serverId)
{
    return QStringLiteral("server:") + serverId;
}
