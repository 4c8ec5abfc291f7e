/*
 * Shows the update sheet and drives one streamed update-live run from it. The Update button starts
 * the run, and each change it signals calls refresh, which works out marks, lines, notes and
 * buttons anew from the run and the company facts. The run's steps are grouped into the displayed
 * stages: fold gives a stage its state and stageLine its text. The constructor builds every widget
 * before the first refresh, because refresh writes to them without testing for null.
 */
#include "UpdateSheet6.h"

#include "Capsule6.h"
#include "Ink.h"
#include "LookFont.h"
#include "NoteBox.h"
#include "ProgressSpinner.h"
#include "Said.h"
#include "SheetCard.h"
#include "SheetText.h"
#include "Store.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int markWidth = 22;
constexpr qreal lineSize = 14.5;

bool contains(const QStringList& ids, const QString& id)
{
    return ids.contains(id);
}

} // namespace

// A stage's mark: the check, the cross, a spinner while it runs, or its number before it begins.
class StageMark : public QWidget {
public:
    StageMark(int number, QWidget* parent) : QWidget(parent), number_(number), spinner_(new ProgressSpinner(16, this))
    {
        setFixedSize(markWidth, markWidth);
        // Centres the spinner in the mark: (22 - 16) / 2 leaves 3 pixels on each side.
        spinner_->move((markWidth - 16) / 2, (markWidth - 16) / 2);
        spinner_->hide();
        // Colours are looked up while painting, so a repaint is all that a colour change needs.
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

    void setState(const std::optional<QString>& state)
    {
        state_ = state;
        // An empty state compares unequal to any string, so the spinner stays hidden before the
        // stage begins.
        spinner_->setVisible(state == QStringLiteral("running"));
        update();
    }
    const std::optional<QString>& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, markWidth, markWidth);
        // No state means that no step of the stage has been reported yet, and only then is the
        // number drawn.
        if (!state_) {
            p.setPen(Qt::NoPen);
            p.setBrush(Ink::raised.color());
            p.drawEllipse(box);
            p.setPen(Ink::secondary.color());
            p.setFont(lookFont(11, Weight::semibold));
            p.drawText(box, Qt::AlignCenter, Said::locale().toString(number_));
            return;
        }
        const qreal s = Symbols::side(13);
        const QRectF at(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
        // A running stage matches neither branch and paints nothing here; the spinner child fills
        // the mark.
        if (*state_ == QLatin1String("done"))
            Symbols::paint(p, at, "checkmark.circle.fill", 13, QFont::Normal, Ink::green.color(), Qt::white);
        else if (*state_ == QLatin1String("red"))
            Symbols::paint(p, at, "xmark.circle.fill", 13, QFont::Normal, Ink::red.color(), Qt::white);
    }

private:
    int number_;
    ProgressSpinner* spinner_;
    std::optional<QString> state_;
};

// The order is the displayed order, and the index ties a stage to its entries in marks_ and
// lines_. The ids must match those the run reports, or the stage never leaves its number. The {v}
// in a title is filled in by stageLine.
const std::vector<UpdateSheet6::Stage>& UpdateSheet6::rows()
{
    static const std::vector<Stage> stages = {
        {{"check", "commit"}, QStringLiteral("Checks on this computer")},
        {{"trial"}, QStringLiteral("Install {v} next to the running version, with your checks")},
        {{"live"}, QStringLiteral("Backup of Live, then Live switches")},
        {{"mac"}, QStringLiteral("This computer follows")},
    };
    return stages;
}

// Reduces the steps of one stage to a single state. The order of the tests is the rule: red
// outweighs everything, then running, then finished, so a failed step shows even while another one
// still runs.
std::optional<QString> UpdateSheet6::fold(const std::vector<StreamRun::Step>& steps, const QStringList& ids)
{
    // These pointers lead into the caller's steps and are valid only during this call.
    std::vector<const StreamRun::Step*> reported;
    for (const StreamRun::Step& step : steps)
        if (contains(ids, step.id))
            reported.push_back(&step);
    const auto any = [&](std::initializer_list<const char*> states) {
        return std::any_of(reported.begin(), reported.end(), [&](const StreamRun::Step* s) {
            return std::any_of(states.begin(), states.end(), [&](const char* w) { return s->state == QLatin1String(w); });
        });
    };
    if (any({"red"}))
        return QStringLiteral("red");
    if (any({"running"}))
        return QStringLiteral("running");
    // A finished step completes the stage only when as many steps are reported as it has ids. With
    // check done and commit not yet reported, 1 of 2 gives running, so the first mark keeps
    // spinning between the two. A skipped step counts like a done one.
    if (any({"done", "skipped"}))
        return qsizetype(reported.size()) == ids.size() ? QStringLiteral("done") : QStringLiteral("running");
    // Steps reported in some other state still show that the stage has begun.
    if (!reported.empty())
        return QStringLiteral("running");
    return std::nullopt;
}

UpdateSheet6::UpdateSheet6(Store& store, CompanyFacts facts, VersionChoice choice, std::function<void()> close,
                           QWidget* parent)
    : QWidget(parent), store_(store), facts_(std::move(facts)), choice_(std::move(choice)), close_(std::move(close))
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(0);

    auto* stagesBox = new QWidget(content);
    auto* stages = new QVBoxLayout(stagesBox);
    stages->setContentsMargins(0, 0, 0, 0);
    stages->setSpacing(12);
    for (int i = 0; i < int(rows().size()); ++i) {
        auto* row = new QWidget(stagesBox);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        auto* mark = new StageMark(i + 1, row);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(3);
        auto* line = new SheetText(QString(), lookFont(lineSize), Ink::primary, row);
        texts->addWidget(line);
        // The upload line belongs to the stage that holds the trial step, found by id so that it
        // follows the stage if the rows are reordered.
        if (rows()[i].steps.contains(QStringLiteral("trial"))) {
            upload_ = new SheetText(QString(), lookFont(12), Ink::secondary, row);
            texts->addWidget(upload_);
        }
        // The mark sits on the line's first baseline, as the text's first line is about as tall.
        const int lift = std::max(0, (markWidth - QFontMetrics(lookFont(lineSize)).height()) / 2);
        // With a text height of 18 the lift is (22 - 18) / 2 = 2 pixels; a font taller than the
        // mark would give a negative value, which is held at 0.
        line->setContentsMargins(0, lift, 0, 0);
        h->addWidget(mark, 0, Qt::AlignTop);
        h->addLayout(texts, 1);
        marks_.push_back(mark);
        lines_.push_back(line);
        stages->addWidget(row);
    }
    column->addWidget(stagesBox);

    built_ = new NoteBox(QString(), QString(), false);
    // The box around the note is kept as well, because refresh shows and hides the box, not the
    // note inside it.
    builtBox_ = gapAbove(built_, 16, content);
    column->addWidget(builtBox_);
    back_ = new NoteBox(std::nullopt, QString(), false);
    backBox_ = gapAbove(back_, 12, content);
    column->addWidget(backBox_);

    reason_ = new SheetText(QString(), lookFont(13.5), Ink::red);
    reasonBox_ = gapAbove(reason_, 12, content);
    column->addWidget(reasonBox_);

    auto* buttons = new ButtonRow;
    stop_ = buttons->add(new Capsule6(tr("Stop")));
    done_ = buttons->add(new Capsule6(tr("Done"), Capsule6::Kind::solid()));
    later_ = buttons->add(new Capsule6(tr("Later")));
    update_ = buttons->add(new Capsule6(tr("Update"), Capsule6::Kind::tinted(Ink::update, Ink::onUpdate)));

    card_ = new SheetCard(QString(), tr("Live and this computer move together; Live stays online and switches at the end."),
                          content, buttons, this);
    card_->setEscapeButton(later_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);

    connect(stop_, &QAbstractButton::clicked, this, [this] { run_->stop(); });
    connect(done_, &QAbstractButton::clicked, this, [this] { close_(); });
    connect(later_, &QAbstractButton::clicked, this, [this] {
        // The local copy keeps the callback callable even if store_.later leads to this sheet
        // being destroyed along with close_.
        const auto close = close_;
        store_.later(facts_.company, choice_.version);
        close();
    });
    connect(update_, &QAbstractButton::clicked, this, [this] {
        run_.start({QStringLiteral("update-live"), facts_.company.id, choice_.version});
    });
    connect(run_.get(), &StreamRun::changed, this, &UpdateSheet6::refresh);
    // Titles and lines were created empty; this first call fills them and picks the buttons for a
    // run not yet started.
    refresh();
}

// May be called during a run: only the facts are replaced, while the chosen version and the run's
// progress stay as they are.
void UpdateSheet6::setFacts(CompanyFacts facts)
{
    facts_ = std::move(facts);
    refresh();
}

QString UpdateSheet6::stageLine(int index) const
{
    const Stage& stage = rows()[index];
    const std::vector<StreamRun::Step>& steps = run_->steps();
    // Searched from the end so that the newest step of the stage speaks for it: once commit is
    // reported, its line replaces that of check.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (stage.steps.contains(it->id)) {
            if (!it->line.isEmpty())
                return it->line;
            // A newest step without a line falls back to the stage's title, not to the line of an
            // older step.
            break;
        }
    // A copy, because replace edits in place and the titles are shared by all sheets.
    QString title = stage.title;
    return title.replace(QStringLiteral("{v}"), choice_.version);
}

void UpdateSheet6::refresh()
{
    const StreamRun& run = *run_;
    card_->setTitle(QStringLiteral("Update ") + facts_.company.name + QStringLiteral(" to ") + choice_.version);

    for (int i = 0; i < int(rows().size()); ++i) {
        const std::optional<QString> state = fold(run.steps(), rows()[i].steps);
        marks_[i]->setState(state);
        lines_[i]->setText(stageLine(i));
        lines_[i]->setInk(state == QStringLiteral("red") ? Ink::red : Ink::primary);
    }
    const std::optional<QString> uploaded = run.trialUpload().additionalLine();
    upload_->setText(uploaded.value_or(QString()));
    upload_->setVisible(uploaded.has_value());

    // True only until the run starts. A failed run also has a verdict, so afterwards Done is shown
    // and Update does not come back.
    const bool before = !run.running() && !run.done().has_value();
    const std::optional<ChangeSide> built = facts_.builtHere();
    builtBox_->setVisible(before && built.has_value());
    // Tested apart from the visibility above, since the note's text reads the process count from
    // built.
    if (built)
        built_->setNote(QStringLiteral("The ") + Said::count(built->processes, QStringLiteral("process"),
                                                             QStringLiteral("processes"))
                            + QStringLiteral(" built here stay on this computer."),
                        tr("The update is joined with them here; only the update goes to Live. Publish them before "
                           "or after, as you like."));
    backBox_->setVisible(before);
    back_->setNote(std::nullopt, QStringLiteral("After the update, the way back to ") + facts_.company.installed
                                     + QStringLiteral(" is in the More menu."));

    reasonBox_->setVisible(run.reason().has_value());
    reason_->setText(run.reason().value_or(QString()));
    // An unavailable action is told in the secondary colour, leaving red for a run that failed.
    reason_->setInk(run.unavailable() ? Ink::secondary : Ink::red);

    // Looks only at whether such a step was reported, not at its state: a trial step already done
    // blocks stopping just as a running one does.
    const bool switching = std::any_of(run.steps().begin(), run.steps().end(), [](const StreamRun::Step& s) {
        return s.id == QLatin1String("trial") || s.id == QLatin1String("live");
    });
    // Stop stays visible but disabled once switching has begun. The buttons form three exclusive
    // sets: Stop while running, Done after a verdict, Later and Update before the start.
    stop_->setVisible(run.running());
    stop_->setEnabled(!switching);
    done_->setVisible(!run.running() && run.done().has_value());
    later_->setVisible(before);
    update_->setVisible(before);
    // Comes last, because the texts and visibilities set above change the room the card needs.
    card_->refit();
}
