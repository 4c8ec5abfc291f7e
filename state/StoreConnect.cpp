/*
 * Takes a company's request for local access from a status check to the browser page that confirms
 * it. connect lets one run per company through and turns what runConnect throws into a stored
 * problem; runConnect stops a live company, prepares a key and sends the request, with discover
 * reading the offer and openConfirmation opening the page. The entry in connecting is both the
 * current phase and the lock against a second run. The key ID waits in preparedKeys until a
 * request naming it is staged, so a retry can reuse it. Coroutines check a QPointer after waiting,
 * as the store may be gone by then.
 */
#include "Store.h"

#include "DesktopOpener.h"
#include "Engine.h"
#include "FailureText.h"
#include "LocalDeviceKey.h"
#include "LocalDeviceTarget.h"
#include "MasterKey.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace {

// An offer older than this is asked for again before the request goes out, since making the
// key may have taken a while.
constexpr qint64 offerFreshMs = 60 * 1000;

const QString notUnderstood = QStringLiteral("Quorvane got an answer it does not understand. Try again or get help.");
const QString noReason = QStringLiteral("It stopped without a reason. Try again or get help.");

// The newest status's record of the company; none when the status no longer lists it.
const Company* newestRecord(const std::vector<Company>& companies, const QString& id)
{
    const auto it = std::find_if(companies.begin(), companies.end(), [&](const Company& c) { return c.id == id; });
    // The pointer leads into the caller's list, so look the record up again after a refresh.
    return it == companies.end() ? nullptr : &*it;
}

} // namespace

QCoro::Task<> Store::connect(Company company, bool fresh)
{
    const QString id = company.id;
    if (!company.usesLocalDevice() || connecting.contains(id))
        co_return;
    const QPointer<Store> self(this);

    // Must be read before the problem is removed below: a recorded problem is what makes this run
    // a retry.
    const bool retry = connectProblems.contains(id);
    connecting.put(id, ConnectPhase::checking);
    connectProblems.remove(id);

    // Kept for later because co_await is not allowed inside a catch block, and the access read has
    // to follow a failure too.
    std::optional<QString> failure;
    try {
        co_await runConnect(company, fresh, retry);
    } catch (const DecodeError&) {
        failure = notUnderstood;
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = noReason;
    }
    if (failure && failure->isEmpty())
        failure = noReason;
    if (!self)
        co_return;

    co_await readLocalAccess(company);
    if (!self)
        co_return;
    // The lock is held until the access read ends, so a press during that read is ignored.
    connecting.remove(id);
    if (failure) {
        std::optional<QString> shown;
        if (const QString* word = localAccess.entry(id))
            shown = *word;
        connectProblems.put(id, ConnectProblem{*failure, shown, fresh});
    }
}

QCoro::Task<> Store::runConnect(Company company, bool fresh, bool retry)
{
    const QPointer<Store> self(this);
    const QString id = company.id;
    const LocalDeviceTarget target = LocalDeviceTarget::ordinary;

    const QStringList statusWords = target.status(id);
    const LocalAccessReading reading = co_await Engine::call<LocalAccessReading>(statusWords);
    if (!self)
        co_return;
    take(reading, id);

    const LocalConnectStep step = LocalConnect::step(reading.shown(), fresh);
    if (step.kind == LocalConnectStep::Kind::none)
        co_return;
    // This branch returns before the stop and key steps, so resuming a request leaves a live
    // company running.
    if (step.kind == LocalConnectStep::Kind::continueRequest) {
        // The pending request is staged again and opened where it waits.
        connecting.put(id, ConnectPhase::browser);
        const QStringList words = target.continueRequest(id);
        const LocalStaged staged = co_await Engine::call<LocalStaged>(words);
        if (!self)
            co_return;
        openConfirmation(staged, id);
        co_return;
    }

    // A retry after a failure keeps the key it prepared; a fresh request otherwise starts over.
    if (step.fresh && !retry)
        preparedKeys.erase(id);

    // The offer and its profile are checked before the stop, so an unusable offer fails without
    // interrupting a live company.
    const std::pair<LocalOffer, QDateTime> found = co_await discover(company);
    if (!self)
        co_return;
    const LocalOffer& offer = found.first;
    if (!offer.enabled)
        throw MasterKey::Failure(QStringLiteral("Live does not offer computer access yet. Ask the company administrator to turn it on."));
    const std::optional<LocalDeviceProfile> profile = LocalConnect::profile(offer.profiles(), reading.previousProfile());
    if (!profile)
        throw MasterKey::Failure(QStringLiteral(
            "Live supports only legacy device access. Ask the company administrator to enable device access profiles."));

    // The company passed in may be out of date, so its own state counts only when the list has no
    // record of it.
    const Company* newest = newestRecord(companies(), id);
    if ((newest ? *newest : company).isLive()) {
        connecting.put(id, ConnectPhase::stopping);
        const QStringList stopWords{QStringLiteral("stop"), id};
        [[maybe_unused]] const Company stopped = co_await Engine::call<Company>(stopWords);
        if (!self)
            co_return;
        co_await refresh(false);
        if (!self)
            co_return;
        // The refreshed list decides, not the stop's answer; a company no longer listed counts as
        // stopped.
        const Company* after = newestRecord(companies(), id);
        if (after && after->isLive())
            throw MasterKey::Failure(QStringLiteral("Quorvane could not stop on this computer. Stop it, then connect again."));
    }

    connecting.put(id, ConnectPhase::key);
    QUuid keyID;
    // The ID is tied to its profile: a retry with the same profile reuses it, a different profile
    // gets a new one.
    if (const auto prepared = preparedKeys.find(id); prepared != preparedKeys.end() && prepared->second.first == *profile)
        keyID = prepared->second.second;
    else
        keyID = QUuid::createUuid();
    // Stored before the key is made, so a failure in any later step up to sending leaves the ID
    // for the retry.
    preparedKeys[id] = {*profile, keyID};
    // The tools block, so the key is made on a tool thread; this resumes on the main thread.
    [[maybe_unused]] const LocalDeviceKey::Identity identity =
        co_await LocalDeviceKey::createInBackground(id, *profile, keyID, target);
    if (!self)
        co_return;

    LocalOffer inUse = offer;
    // An offer aged exactly 60000 ms is still used; at 60001 ms it is read again, which also puts
    // the phase back to checking.
    if (found.second.msecsTo(accessClock()) > offerFreshMs) {
        const std::pair<LocalOffer, QDateTime> again = co_await discover(company);
        if (!self)
            co_return;
        inUse = again.first;
    }
    const std::vector<LocalDeviceProfile> offered = inUse.profiles();
    if (std::find(offered.begin(), offered.end(), *profile) == offered.end())
        throw MasterKey::Failure(QStringLiteral("Live no longer offers the selected device access profile. Try again."));

    connecting.put(id, ConnectPhase::sending);
    const QStringList requestWords = target.request(id, *profile, keyID);
    const LocalStaged staged = co_await Engine::call<LocalStaged>(requestWords);
    if (!self)
        co_return;
    // The key is named in a request now; the next new request makes another.
    preparedKeys.erase(id);
    // If the browser does not open, the request is already staged, and a later run can reach it
    // through the continueRequest branch.
    openConfirmation(staged, id);
}

QCoro::Task<std::pair<LocalOffer, QDateTime>> Store::discover(Company company)
{
    const QPointer<Store> self(this);
    const QString id = company.id;
    connecting.put(id, ConnectPhase::checking);
    const QStringList words = LocalDeviceTarget::ordinary.discovery(id);
    const LocalOffer offer = co_await Engine::call<LocalOffer>(words);
    if (!self)
        co_return std::make_pair(offer, QDateTime());
    // Taken once the answer is in, so the offer's age does not include the engine call.
    const QDateTime now = accessClock();
    lastDiscover[id] = now;
    co_return std::make_pair(offer, now);
}

void Store::openConfirmation(const LocalStaged& staged, const QString& companyId)
{
    connecting.put(companyId, ConnectPhase::browser);
    // The address comes from the engine: only a secure web page is handed to the browser.
    static const QStringList secureOnly{QStringLiteral("https")};
    if (!DesktopOpener::current().open(staged.authorizeUrl, secureOnly))
        throw MasterKey::Failure(QStringLiteral("Quorvane could not open the browser. Try again to open the same request."));
}
