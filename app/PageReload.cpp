/*
 * Runs a coroutine that loads one company's page, pauses, and loads it again until it is
 * cancelled, the store dies or the company leaves the list. Following another id cancels the
 * running loop before a new one starts with its own token and timer.
 */
#include "PageReload.h"

#include "Store.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <memory>

namespace {

QCoro::Task<> reloadLoop(QPointer<Store> store, QString companyId, CancelToken cancel, std::shared_ptr<QTimer> pause,
    int pauseMs)
{
    while (store && !cancel.cancelled()) {
        const Company* listed = store->listedCompany(companyId);
        // Gone from the status: the window follows another company (or none) next.
        if (!listed)
            co_return;
        // Copied because the store's list may change while the load is suspended, which would
        // leave the pointer dangling.
        Company company = *listed;
        co_await store->loadPage(std::move(company), cancel);
        if (!store || cancel.cancelled())
            co_return;
        pause->start(pauseMs);
        co_await qCoro(pause.get()).waitForTimeout();
    }
}

} // namespace

PageReload::PageReload(Store& store, QObject* parent) : QObject(parent), store_(store) {}

PageReload::~PageReload()
{
    stop();
}

void PageReload::follow(const std::optional<QString>& companyId)
{
    if (companyId == companyId_)
        return;
    // Must come before the assignment below, since stop() clears companyId_.
    stop();
    companyId_ = companyId;
    if (!companyId)
        return;
    cancel_ = CancelToken();
    pauseTimer_ = std::make_shared<QTimer>();
    pauseTimer_->setSingleShot(true);
    reloadLoop(QPointer<Store>(&store_), *companyId, cancel_, pauseTimer_, pause_);
}

void PageReload::stop()
{
    cancel_.cancel();
    companyId_.reset();
    // A loop in its pause wakes at once and sees the cancel.
    if (pauseTimer_ && pauseTimer_->isActive())
        pauseTimer_->start(0);
    // Drops only this object's share: a loop still waiting holds its own, so the timer outlives
    // the wait.
    pauseTimer_.reset();
}
