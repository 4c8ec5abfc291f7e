/*
 * Carries out the page's actions in two layers of coroutines. A public function checks its
 * conditions through TryRules, builds the engine words and hands a lambda to perform, which claims
 * the company's activity slot and awaits the matching inner coroutine. That one talks to the
 * engine and writes the answer into the store. The store is held by QPointer across waits, since
 * it may be destroyed meanwhile; a store found gone ends the work as Cancelled. Other failures
 * travel up as exceptions to perform, which turns them into the company's problem entry and frees
 * the slot.
 */
#include "TryWork.h"

#include "OwnerPasswordRecovery.h"
#include "SecretLinkOpener.h"

#include "CompanyTestBrowser.h"
#include "DesktopOpener.h"
#include "Engine.h"
#include "EngineError.h"
#include "Store.h"
#include "TestRoomSignIn.h"

#include <QPointer>

namespace {

const QString quick = QStringLiteral("quick");
const QString room = QStringLiteral("room");

// The reply to both --ask and --answer: the whole request comes back, so askWork can serve either
// action.
struct AskedTry {
    TryRequest request;
    static AskedTry fromJson(const Json::Fields& f) { return {f.req<TryRequest>("request")}; }
};

struct WithdrawnTry {
    QString withdrawn;
    static WithdrawnTry fromJson(const Json::Fields& f) { return {f.req<QString>("withdrawn")}; }
};

QCoro::Task<> startWork(QPointer<Store> store, QString id, QStringList words)
{
    // The run is reached through the store, so this reference is used again only after the check
    // that the store outlived the wait.
    StreamRun& run = store->tryRun(id);
    co_await run.run(words);
    if (!store)
        throw TryWork::Cancelled();
    if (run.unavailable())
        store->missing.insert(QStringLiteral("try-change"));
    // The trial is read after a failed run as well as a good one; the run's own outcome is judged
    // only afterwards.
    co_await store->loadTrial(id);
    if (!store)
        throw TryWork::Cancelled();
    // An empty verdict and a false one both fall through to the throw at the end, so only an
    // explicit true counts as started.
    if (run.done() == true) {
        if (const QString* problem = store->trialProblems.entry(id))
            throw EngineError(QStringLiteral("The quick look started, but its status could not be checked. ") + *problem);
        co_await store->refresh(false);
        co_return;
    }
    throw EngineError(run.reason().value_or(QStringLiteral("The quick look did not start.")));
}

QCoro::Task<> stopWork(QPointer<Store> store, QString id)
{
    const QStringList words{QStringLiteral("try-change"), id, QStringLiteral("--stop")};
    std::optional<TrialStatus> answer;
    // The exception is kept and handled below because C++ allows no co_await inside a catch block,
    // and a failed stop has to wait for loadTrial.
    std::exception_ptr failure;
    try {
        answer = co_await Engine::call<TrialStatus>(words);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!store)
        throw TryWork::Cancelled();
    if (answer) {
        // An older status read still running is dropped when it answers.
        store->trialReads.erase(id);
        store->trials.put(id, std::move(*answer));
        store->trialProblems.remove(id);
        co_await store->refresh(false);
        co_return;
    }
    // After a failed stop it is open whether the trial still runs, so the status is read again
    // before the error goes on to perform.
    co_await store->loadTrial(id);
    std::rethrow_exception(failure);
}

QCoro::Task<> askWork(QPointer<Store> store, QStringList words)
{
    const AskedTry answer = co_await Engine::call<AskedTry>(words);
    if (!store)
        throw TryWork::Cancelled();
    // The key is the branch the engine returned, not the folder's dir that was sent with --ask.
    store->recordTryRequest(answer.request.branch, answer.request);
}

QCoro::Task<> withdrawWork(QPointer<Store> store, QStringList words)
{
    const WithdrawnTry answer = co_await Engine::call<WithdrawnTry>(words);
    if (!store)
        throw TryWork::Cancelled();
    store->recordTryRequest(answer.withdrawn, std::nullopt);
}

QCoro::Task<> signInWork()
{
    QUrl link;
    try {
        // The recovery's own Cancelled is turned into TryWork's, the one type perform treats as an
        // ending without a problem line.
        link = co_await TestRoomSignIn::link();
    } catch (const OwnerPasswordRecovery::Cancelled&) {
        // The approval was cancelled: nothing to say.
        throw TryWork::Cancelled();
    }
    // A one-time link goes to the browser out of other users' sight where the desktop allows.
    const bool opened = co_await SecretLinkOpener::current().open(link);
    if (!opened)
        throw EngineError(QStringLiteral("The browser did not open the sign-in link. Try again."));
}

// After each wait of the Test address check: a cancelled check ends as cancelled, and one whose
// company is no longer selected ends quietly.
bool stillWanted(const QPointer<Store>& store, const QString& id, const CancelToken& cancel)
{
    // This test comes first because selected() needs a live store. The two endings differ for the
    // caller: an exception here, a plain false below.
    if (cancel.cancelled() || !store)
        throw TryWork::Cancelled();
    return store->selected() == id;
}

// Both waits are followed by the same order: first whether the result is still wanted, then
// whether it failed. An error that arrives after the person moved to another company is therefore
// dropped instead of being recorded.
QCoro::Task<> companyTestWork(QPointer<Store> store, QString id, CancelToken cancel)
{
    const QStringList words{QStringLiteral("company-test-try"), id};
    std::optional<CompanyTestBrowser> answer;
    std::exception_ptr failure;
    try {
        answer = co_await Engine::call<CompanyTestBrowser>(words);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stillWanted(store, id, cancel))
        co_return;
    if (failure)
        std::rethrow_exception(failure);

    // From here on answer holds a value and failure is null, because a failed engine call was
    // rethrown just above; that lets failure serve the second wait too.
    std::optional<QUrl> origin;
    try {
        origin = co_await answer->verifiedURL(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stillWanted(store, id, cancel))
        co_return;
    if (failure)
        std::rethrow_exception(failure);
    if (!DesktopOpener::current().open(*origin, {QStringLiteral("https")}))
        throw EngineError(QStringLiteral("The browser did not open the company’s Test room. Try again."));
}

} // namespace

namespace TryWork {

QCoro::Task<> perform(Store& store, QString companyId, TryActivity activity, std::optional<QString> folder, Work work)
{
    // One slot covers all kinds of activity: signing in while a quick look is starting returns
    // here and leaves the running activity and its problem line untouched. No wait lies between
    // this test and the put, so two calls cannot both pass.
    if (store.tryActivities.contains(companyId))
        co_return;
    const QPointer<Store> self(&store);
    store.tryActivities.put(companyId, activity);
    store.tryProblems.remove(companyId);
    // Stays empty on success and on Cancelled, so neither leaves a problem line.
    std::optional<QString> failure;
    try {
        QCoro::Task<> running = work();
        co_await std::move(running);
    } catch (const Cancelled&) {
    } catch (const UserError& e) {
        failure = e.userText();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // The folder is stored with the text so that the page can tell whom the problem concerns;
    // nullopt means it is about no folder. It is put before the slot is freed, so the activity
    // never ends ahead of its problem.
    if (failure)
        self->tryProblems.put(companyId, TryProblem{folder, *failure});
    self->tryActivities.remove(companyId);
}

QCoro::Task<> loadDrawer(Store& store, QString companyId)
{
    const QPointer<Store> self(&store);
    // A QCoro task starts running when it is called, so the folder read is under way while the
    // trial is read, and is awaited last.
    QCoro::Task<> folders = store.loadLiveFolders(companyId);
    const std::optional<TryActivity> activity = TryRules(store, companyId, {}).activity();
    // While starting or returning, startWork or stopWork brings the trial status up to date
    // itself, so a second read is left out.
    if (activity != TryActivity::starting && activity != TryActivity::returning)
        co_await store.loadTrial(companyId);
    co_await std::move(folders);
}

QCoro::Task<> start(Store& store, QString companyId, TryPageState page)
{
    const TryRules rules(store, companyId, page);
    const std::optional<QString> dir = rules.pickedDir();
    const std::optional<QuickData> data = rules.dataNow();
    // A trial still being read also holds the start back, since its status decides below whether
    // the --data pair is sent.
    if (!dir || !data || rules.wayNow() != quick || rules.readingTrial() || rules.blocked(quick)
        || rules.quickDataBlock(data))
        co_return;
    QStringList words{QStringLiteral("try-change"), companyId, QStringLiteral("--folder"), *dir,
        QStringLiteral("--way"), quick};
    const QPointer<Store> self(&store);
    // The lambda is mutable because it extends its own copy of words. It uses self untested
    // because perform calls it before its first wait. With a test copy and live data the words end
    // in "--way quick --data live"; without a test copy they end in "--way quick".
    Work work = [self, companyId, words, data]() mutable {
        // The status is read when the work begins: its test copy decides the data pair.
        self->trialReads.erase(companyId);
        if (const TrialStatus* trial = self->trials.entry(companyId); trial && trial->testCopy)
            words << QStringLiteral("--data") << (data == QuickData::live ? QStringLiteral("live") : QStringLiteral("test"));
        return startWork(self, companyId, words);
    };
    QCoro::Task<> task = perform(store, companyId, TryActivity::starting, dir, std::move(work));
    co_await std::move(task);
}

QCoro::Task<> backToReleased(Store& store, QString companyId)
{
    // The picked folder plays no part in going back, so an empty page state is enough, and a
    // failure is recorded about no folder.
    if (!TryRules(store, companyId, {}).trialActive())
        co_return;
    const QPointer<Store> self(&store);
    QCoro::Task<> task = perform(store, companyId, TryActivity::returning, std::nullopt,
        [self, companyId] { return stopWork(self, companyId); });
    co_await std::move(task);
}

QCoro::Task<> ask(Store& store, QString companyId, TryPageState page)
{
    const TryRules rules(store, companyId, page);
    const std::optional<QString> dir = rules.pickedDir();
    // A folder with an open request cannot ask again; that request has to end first.
    if (!dir || rules.wayNow() != room || rules.openRequest() || rules.blocked(room))
        co_return;
    const QStringList words{QStringLiteral("try-request"), companyId, QStringLiteral("--ask"), *dir};
    const QPointer<Store> self(&store);
    QCoro::Task<> task = perform(store, companyId, TryActivity::asking, dir, [self, words] { return askWork(self, words); });
    co_await std::move(task);
}

QCoro::Task<> withdraw(Store& store, QString companyId, TryPageState page, TryRequest request)
{
    const TryRules rules(store, companyId, page);
    const std::optional<TryRequest> open = rules.openRequest();
    // The whole request is compared with the one now open, so a press on an outdated view does
    // nothing. Once it reaches the test room, it can be answered but no longer withdrawn.
    if (!open || !(*open == request) || request.stage == QStringLiteral("test-room"))
        co_return;
    const QStringList words{QStringLiteral("try-request"), QStringLiteral("--withdraw"), request.branch};
    const QPointer<Store> self(&store);
    QCoro::Task<> task = perform(store, companyId, TryActivity::withdrawing, rules.pickedDir(),
        [self, words] { return withdrawWork(self, words); });
    co_await std::move(task);
}

QCoro::Task<> answer(Store& store, QString companyId, TryPageState page, TryRequest request, QString word)
{
    const TryRules rules(store, companyId, page);
    const std::optional<TryRequest> open = rules.openRequest();
    // The counterpart of withdraw: the stage must be test-room and no answer may be present, so
    // the same open request never passes both checks.
    if (!open || !(*open == request) || request.stage != QStringLiteral("test-room") || request.answer)
        co_return;
    const QStringList words{QStringLiteral("try-request"), QStringLiteral("--answer"), request.branch,
        QStringLiteral("--word"), word};
    const QPointer<Store> self(&store);
    QCoro::Task<> task = perform(store, companyId, TryActivity::answering, rules.pickedDir(),
        [self, words] { return askWork(self, words); });
    co_await std::move(task);
}

QCoro::Task<> signIn(Store& store, QString companyId, TryPageState page)
{
    // The dir only labels a possible failure; signing in needs no picked folder and has no
    // condition besides a free slot.
    const std::optional<QString> dir = TryRules(store, companyId, page).pickedDir();
    QCoro::Task<> task = perform(store, companyId, TryActivity::signingIn, dir, [] { return signInWork(); });
    co_await std::move(task);
}

QCoro::Task<> openCompanyTest(Store& store, QString companyId, CancelToken cancel)
{
    const TryRules rules(store, companyId, {});
    // The selection is tested here and again after each wait in companyTestWork, as the person can
    // switch company in between.
    if (rules.trialActive() || rules.activity() || store.selected() != companyId)
        co_return;
    const QPointer<Store> self(&store);
    QCoro::Task<> task = perform(store, companyId, TryActivity::openingCompanyTest, std::nullopt,
        [self, companyId, cancel] { return companyTestWork(self, companyId, cancel); });
    co_await std::move(task);
}

} // namespace TryWork
