#pragma once

#include "CancelToken.h"
#include "FolderRecords.h"
#include "TryActivity.h"
#include "TryRules.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

class Store;

// The actions of the "Try a change" page. Each checks its conditions when it runs and does nothing
// when one no longer holds; each runs through perform, so one activity runs per company and a
// failure stays as the company's problem line, never in the store's alert. The page state is
// passed as it stood when the control was pressed; after the first wait only the store is read.
namespace TryWork {

// Thrown by a piece of work that ends because it is no longer wanted: nothing is recorded.
struct Cancelled : std::exception {
    const char* what() const noexcept override { return "cancelled"; }
};

using Work = std::function<QCoro::Task<>()>;

// Runs `work` as the company's activity unless one runs already (then nothing changes at all).
QCoro::Task<> perform(Store& store, QString companyId, TryActivity activity, std::optional<QString> folder, Work work);

// The page's reads when it is shown: the folders held against Live beside the trial.
QCoro::Task<> loadDrawer(Store& store, QString companyId);

// The quick look of the picked folder, streamed through the company's try run.
QCoro::Task<> start(Store& store, QString companyId, TryPageState page);
QCoro::Task<> backToReleased(Store& store, QString companyId);

// The shared test room.
QCoro::Task<> ask(Store& store, QString companyId, TryPageState page);
QCoro::Task<> withdraw(Store& store, QString companyId, TryPageState page, TryRequest request);
QCoro::Task<> answer(Store& store, QString companyId, TryPageState page, TryRequest request, QString word);
QCoro::Task<> signIn(Store& store, QString companyId, TryPageState page);

// The company's own Test room: the engine names it, the HTTPS check proves it, the browser opens
// it. `cancel` is the page's: a newer request or a closed page drops a late result.
QCoro::Task<> openCompanyTest(Store& store, QString companyId, CancelToken cancel);

} // namespace TryWork
