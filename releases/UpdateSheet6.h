#pragma once

#include "CompanyFacts.h"
#include "HeldRun.h"
#include "VersionChoices.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class Capsule6;
class NoteBox;
class SheetCard;
class SheetText;
class StageMark;
class Store;

// The sheet that updates a company's Live, and this computer with it, to one version: the update
// run folded into four fixed stages, the notes before it starts, and "Later" to put the version off.
class UpdateSheet6 : public QWidget {
    Q_OBJECT
public:
    struct Stage {
        QStringList steps;
        QString title;
    };
    // The stages and the engine step ids each one gathers; "{v}" stands for the version.
    static const std::vector<Stage>& rows();

    // The state of a stage from the run's steps: "red", "running", "done", or none before any of
    // its steps is reported.
    static std::optional<QString> fold(const std::vector<StreamRun::Step>& steps, const QStringList& ids);

    UpdateSheet6(Store& store, CompanyFacts facts, VersionChoice choice, std::function<void()> close,
                 QWidget* parent = nullptr);

    std::optional<QString> state(const QStringList& ids) const { return fold(run_->steps(), ids); }
    // The router hands in the facts of the moment.
    void setFacts(CompanyFacts facts);

    StreamRun& run() const { return *run_; }
    SheetCard* card() const { return card_; }
    // The sentence a stage shows now.
    QString stageLine(int index) const;

private:
    void refresh();

    Store& store_;
    CompanyFacts facts_;
    VersionChoice choice_;
    std::function<void()> close_;
    HeldRun run_;

    SheetCard* card_;
    std::vector<StageMark*> marks_;
    std::vector<SheetText*> lines_;
    SheetText* upload_ = nullptr;
    QWidget* builtBox_;
    NoteBox* built_;
    QWidget* backBox_;
    NoteBox* back_;
    QWidget* reasonBox_;
    SheetText* reason_;

    Capsule6* stop_;
    Capsule6* done_;
    Capsule6* later_;
    Capsule6* update_;
};
