#pragma once

#include "ChangesRecords.h"
#include "CompanyFacts.h"
#include "HeldRun.h"
#include "StreamLine.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <optional>

class Capsule6;
class NoteBox;
class PublishChangeList;
class RunSteps;
class SheetCard;
class SheetText;

// The sheet that publishes the work built here to Live: what goes (the change list), the commit
// the dry run foresees, what stands in the way, then the publish run with its outcome and what the
// engine offers next. Publishing refreshes nothing afterwards.
class PublishSheet : public QWidget {
    Q_OBJECT
public:
    PublishSheet(CompanyFacts facts, std::function<void()> close, std::function<void()> getLive,
                 std::function<void()> update, std::optional<ChangesAnswer> filed = std::nullopt,
                 std::optional<StreamLine> dry = std::nullopt, QWidget* parent = nullptr);

    // The last "result" line of a dry run's output; none without one.
    static std::optional<StreamLine> lastResult(const QByteArray& output);

    // The router hands in the facts of the moment.
    void setFacts(CompanyFacts facts);
    void setFiled(std::optional<ChangesAnswer> filed);
    void setDry(std::optional<StreamLine> dry);
    // Reads the detailed changes, then the dry run, into this sheet while it exists.
    void load();

    // The work built here: the detailed answer's side, else the facts'.
    std::optional<ChangeSide> hereSide() const;
    StreamRun& run() const { return *run_; }
    SheetCard* card() const { return card_; }
    PublishChangeList* changeList() const { return list_; }
    // The one note shown before the run, if any.
    std::optional<NoteBox*> note() const;
    // The commit title the preview shows, if it shows.
    std::optional<QString> previewTitle() const;

private:
    void refresh();

    CompanyFacts facts_;
    std::function<void()> close_;
    std::function<void()> getLive_;
    std::function<void()> update_;
    std::optional<ChangesAnswer> filed_;
    std::optional<StreamLine> dry_;
    HeldRun run_;

    SheetCard* card_;
    QWidget* before_;
    PublishChangeList* list_;
    QWidget* previewBox_;
    SheetText* previewTitle_;
    QWidget* noteBox_;
    NoteBox* note_;
    QWidget* stepsBox_;
    RunSteps* steps_;
    QWidget* wayBackBox_;
    NoteBox* wayBack_;
    QWidget* pushBox_;
    NoteBox* push_;
    QWidget* reasonBox_;
    SheetText* reason_;

    Capsule6* stop_;
    Capsule6* close2_;
    Capsule6* getLiveButton_;
    Capsule6* updateButton_;
    Capsule6* done_;
    Capsule6* cancel_;
    Capsule6* publish_;
};
