#pragma once

#include "HeldRun.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class Capsule6;
class NoteBox;
class QVBoxLayout;
class RunSteps;
class SheetCard;
class SheetLine;
class SheetText;

// A sheet that runs one streamed engine command and follows it to its end: the note until the
// first step, the steps, why it failed, the names the engine found clashing, and the buttons of
// the moment (start and Cancel, then Stop, then Done or the hand-off to the coding agent).
class RunSheet : public QWidget {
    Q_OBJECT
public:
    RunSheet(const QString& title, const QString& text, const std::optional<QString>& note, const QString& action,
             const QStringList& args, std::function<void()> close, std::function<void()> agent = {},
             QWidget* parent = nullptr);

    // The router words the sheet afresh from the facts of the moment.
    void setText(const QString& text);

    StreamRun& run() const { return *run_; }
    SheetCard* card() const { return card_; }
    const QStringList& args() const { return args_; }
    // The clashing names the last line reports.
    std::vector<QString> clashes() const;

    // How many clashing names are listed before "and N more".
    static constexpr int shownClashes = 8;

private:
    void refresh();

    QStringList args_;
    std::function<void()> close_;
    std::function<void()> agent_;
    bool hasNote_;
    HeldRun run_;

    SheetCard* card_;
    QWidget* noteBox_;
    QWidget* stepsBox_;
    RunSteps* steps_;
    QWidget* reasonBox_;
    SheetText* reason_;
    QWidget* clashBox_;
    QVBoxLayout* clashRows_;
    std::vector<QString> clashesShown_;

    Capsule6* stop_;
    Capsule6* close2_;
    Capsule6* agentButton_;
    Capsule6* cancel_;
    Capsule6* start_;
    Capsule6* done_;
};
