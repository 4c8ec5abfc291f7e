#pragma once

#include "FolderRecords.h"
#include "StreamRun.h"
#include "TrialStatus.h"
#include "TryActivity.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class Store;

// The data a quick look runs on; the word goes to the engine.
enum class QuickData { test, live };
QString word(QuickData data);

// What the "Try a change" page keeps itself; everything starts empty when the page is made.
struct TryPageState {
    // The dir of the folder the person picked, from the list or the folder chooser.
    std::optional<QString> picked;
    // "quick" or "room".
    std::optional<QString> way;
    std::optional<QuickData> quickData;
    // A folder chosen with the folder chooser, listed even when no source knows it.
    std::optional<FrameFolder> chosen;
    // Set fresh to start the company's Test address check; cleared when that check ends.
    std::optional<QUuid> companyTestRequest;
};

// Everything the page shows, derived afresh from the store and the page state on each call.
// Holds the store by reference: make one where it is read, keep none.
class TryRules {
public:
    TryRules(const Store& store, QString companyId, TryPageState page);

    const TrialStatus* trial() const;
    bool trialActive() const;
    std::optional<TryActivity> activity() const;
    std::optional<QuickData> dataNow() const;
    bool readingFolders() const;
    bool readingTrial() const;
    const LiveFrame* live() const;
    std::optional<QString> counted() const;
    std::vector<FrameFolder> known() const;
    std::vector<FrameFolder> folders() const;
    std::optional<QString> pickedDir() const;
    std::optional<FrameFolder> pickedFolder() const;
    const SharedTestRoom* sharedRoom() const;
    std::optional<QString> secondWay() const;
    std::optional<TryRequest> request() const;
    // The picked folder's request while it has not ended.
    std::optional<TryRequest> openRequest() const;
    bool canTryCompanyTest() const;
    std::optional<QString> blocked(const QString& way) const;
    std::optional<QString> wayNow() const;
    std::optional<QString> quickDataBlock(std::optional<QuickData> data) const;
    // The Live line under the folder list; none when it shows nothing.
    std::optional<QString> liveLine() const;
    // The company's last failure, shown while it is about no folder or the picked one.
    std::optional<QString> problemLine() const;
    // What is being tried, for the footer; none without a trial.
    std::optional<QString> trialLine() const;

    const QString& companyId() const { return id_; }
    const TryPageState& page() const { return page_; }

private:
    const Store& store_;
    QString id_;
    TryPageState page_;
};

// Texts of a work folder.
namespace FolderTexts {
QString folderName(const FrameFolder& folder);
QString shownTitle(const FrameFolder& folder);
std::optional<QString> whoLine(const FrameFolder& folder);
std::optional<QString> databaseChanges(const FrameFolder& folder);
} // namespace FolderTexts

// Texts of a test-room request.
namespace RoomTexts {
// Its four steps: asked, merged into next, in the candidate, in the test room.
std::vector<StreamRun::Step> requestSteps(const TryRequest& request);
} // namespace RoomTexts
