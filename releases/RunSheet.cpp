/*
 * Builds every widget once in the constructor and afterwards only shows, hides and refills them to
 * match the state of the run. The start button passes the stored arguments to the run and Stop
 * ends it; each change the run signals leads to refresh(), which reads the whole state afresh. The
 * sheet doesn't close itself: its buttons call the functions it was given.
 */
#include "RunSheet.h"

#include "Capsule6.h"
#include "Ink.h"
#include "LookFont.h"
#include "NoteBox.h"
#include "RunSteps.h"
#include "SheetCard.h"
#include "SheetText.h"

#include <QVBoxLayout>

RunSheet::RunSheet(const QString& title, const QString& text, const std::optional<QString>& note,
                   const QString& action, const QStringList& args, std::function<void()> close,
                   std::function<void()> agent, QWidget* parent)
    : QWidget(parent), args_(args), close_(std::move(close)), agent_(std::move(agent)), hasNote_(note.has_value())
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    noteBox_ = gapAbove(new NoteBox(std::nullopt, note.value_or(QString()), false), 14, content);
    noteBox_->setVisible(note.has_value());
    column->addWidget(noteBox_);

    steps_ = new RunSteps;
    stepsBox_ = gapAbove(steps_, 16, content);
    column->addWidget(stepsBox_);

    reason_ = new SheetText(QString(), lookFont(13.5), Ink::red);
    reasonBox_ = gapAbove(reason_, 12, content);
    column->addWidget(reasonBox_);

    auto* clashes = new QWidget;
    clashRows_ = new QVBoxLayout(clashes);
    clashRows_->setContentsMargins(0, 0, 0, 0);
    clashRows_->setSpacing(3);
    clashBox_ = gapAbove(clashes, 10, content);
    column->addWidget(clashBox_);

    auto* row = new ButtonRow;
    stop_ = row->add(new Capsule6(tr("Stop")));
    close2_ = row->add(new Capsule6(tr("Close")));
    agentButton_ = row->add(new Capsule6(tr("Open in the coding agent"), Capsule6::Kind::solid()));
    cancel_ = row->add(new Capsule6(tr("Cancel")));
    start_ = row->add(new Capsule6(action, Capsule6::Kind::solid()));
    done_ = row->add(new Capsule6(tr("Done"), Capsule6::Kind::solid()));

    card_ = new SheetCard(title, text, content, row, this);
    // Cancel shows only outside a run, so Escape has no effect while Stop is the button on offer.
    card_->setEscapeButton(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);

    connect(stop_, &QAbstractButton::clicked, this, [this] { run_->stop(); });
    connect(close2_, &QAbstractButton::clicked, this, [this] { close_(); });
    connect(agentButton_, &QAbstractButton::clicked, this, [this] {
        // Both come from the router; the second may end this sheet.
        const auto agent = agent_;
        // Local copies, because the sheet's members and this lambda go when the sheet is
        // destroyed; the second call would otherwise use a function that no longer exists.
        const auto close = close_;
        if (agent)
            agent();
        close();
    });
    connect(cancel_, &QAbstractButton::clicked, this, [this] { close_(); });
    connect(start_, &QAbstractButton::clicked, this, [this] { run_.start(args_); });
    connect(done_, &QAbstractButton::clicked, this, [this] { close_(); });
    connect(run_.get(), &StreamRun::changed, this, &RunSheet::refresh);
    // Comes last, since refresh() uses every widget and layout made above.
    refresh();
}

void RunSheet::setText(const QString& text)
{
    card_->setText(text);
}

// Gives an empty list both before a last line has come and when that line carries no clashes.
std::vector<QString> RunSheet::clashes() const
{
    const std::optional<StreamLine>& last = run_->last();
    if (!last || !last->clashes)
        return {};
    return *last->clashes;
}

// Safe to repeat at any moment, as it derives everything from the run and keeps only the clash
// names it last listed. The flags below exclude each other, so exactly one group of buttons shows.
void RunSheet::refresh()
{
    const StreamRun& run = *run_;
    noteBox_->setVisible(hasNote_ && run.steps().empty());
    stepsBox_->setVisible(!run.steps().empty());
    steps_->setSteps(run.steps());

    reasonBox_->setVisible(run.reason().has_value());
    reason_->setText(run.reason().value_or(QString()));
    reason_->setInk(run.unavailable() ? Ink::secondary : Ink::red);

    const std::vector<QString> names = clashes();
    // The run may signal many changes with the same names, so the rows are rebuilt only when the
    // names differ.
    if (names != clashesShown_) {
        clashesShown_ = names;
        // Taking an item out of a layout deletes neither the item nor its widget, so both are
        // deleted here.
        while (QLayoutItem* item = clashRows_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // With 11 names, 8 rows and "and 3 more" appear; with exactly 8 the closing row is left
        // out.
        const int shown = std::min<int>(int(names.size()), shownClashes);
        for (int i = 0; i < shown; ++i)
            clashRows_->addWidget(new SheetLine(names[i], lookMonoFont(12), Ink::secondary, Qt::ElideMiddle));
        if (int(names.size()) > shownClashes)
            clashRows_->addWidget(new SheetText(tr("and %1 more").arg(int(names.size()) - shownClashes),
                                                lookFont(12), Ink::tertiary));
    }
    clashBox_->setVisible(!names.empty());

    const bool running = run.running();
    // The hand-off needs a function to call. Without one, the same last line leads to Done if the
    // run has a done value, else back to Cancel and the start button.
    const bool handOff = !running && run.last() && run.last()->needs == QStringLiteral("coding-agent") && agent_;
    const bool before = !running && !handOff && !run.done().has_value();
    stop_->setVisible(running);
    close2_->setVisible(handOff);
    agentButton_->setVisible(handOff);
    cancel_->setVisible(before);
    start_->setVisible(before);
    done_->setVisible(!running && !handOff && !before);
    // Has to follow all the visibility changes, so that the card measures what now shows.
    card_->refit();
}
