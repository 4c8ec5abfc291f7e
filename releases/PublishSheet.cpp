/*
 * Shows a publish before, during and after its run on a single card. The constructor builds every
 * part once, and refresh then fills, shows and hides them from the facts, the answers of the two
 * reads and the held run. Each setter stores its value and calls refresh, and so does each change
 * of the run, so no other place has to keep the parts in step. load starts the reads: first the
 * changes with their files, then a dry run of the publish.
 */
#include "PublishSheet.h"

#include "Capsule6.h"
#include "Engine.h"
#include "Ink.h"
#include "LookFont.h"
#include "NoteBox.h"
#include "PublishChangeList.h"
#include "RunSteps.h"
#include "Said.h"
#include "SheetCard.h"
#include "SheetText.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The commit preview's ground: the raised fill in a rounded rectangle.
class RaisedBox : public QWidget {
public:
    explicit RaisedBox(QWidget* parent = nullptr) : QWidget(parent)
    {
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(shape, Ink::raised.color());
    }
};

// The reads behind the sheet; each answer lands only while the sheet is still there.
QCoro::Task<> loadInto(QPointer<PublishSheet> sheet, QString id)
{
    // The QPointer turns null when the sheet is deleted. It is tested again after each co_await,
    // because the sheet can go while a read is under way. The id is a copy, so it does not depend
    // on the sheet.
    const QStringList changesWords{QStringLiteral("changes"), id, QStringLiteral("--files")};
    // This catch takes every exception, so a failed first read does not keep the dry run from
    // starting.
    try {
        std::optional<ChangesAnswer> filed = co_await Engine::call<std::optional<ChangesAnswer>>(changesWords);
        if (sheet && filed)
            sheet->setFiled(std::move(filed));
    } catch (...) {
        // Silent: the list keeps the facts' side.
    }
    // A sheet closed during the first read needs no second command.
    if (!sheet)
        co_return;
    const QStringList dryWords{QStringLiteral("publish-live"), id, QStringLiteral("--dry-run")};
    QByteArray output;
    try {
        output = co_await Engine::run(dryWords);
    } catch (const EngineError&) {
        // After a failed dry run dry_ stays as it was, and the facts and the run alone decide what
        // the sheet shows.
        co_return;
    }
    if (sheet)
        sheet->setDry(PublishSheet::lastResult(output));
}

} // namespace

PublishSheet::PublishSheet(CompanyFacts facts, std::function<void()> close, std::function<void()> getLive,
                           std::function<void()> update, std::optional<ChangesAnswer> filed,
                           std::optional<StreamLine> dry, QWidget* parent)
    : QWidget(parent), facts_(std::move(facts)), close_(std::move(close)), getLive_(std::move(getLive)),
      update_(std::move(update)), filed_(std::move(filed)), dry_(std::move(dry))
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Before the run: the list, the preview, the plan and the note.
    before_ = new QWidget(content);
    auto* beforeColumn = new QVBoxLayout(before_);
    beforeColumn->setContentsMargins(0, 0, 0, 0);
    beforeColumn->setSpacing(0);
    list_ = new PublishChangeList(before_);
    beforeColumn->addWidget(list_);

    auto* preview = new RaisedBox;
    auto* previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(14, 12, 14, 12);
    previewColumn->setSpacing(4);
    previewColumn->addWidget(new SheetText(tr("Open work is saved first as one step with this message"),
                                           lookFont(12.5), Ink::secondary, preview));
    previewTitle_ = new SheetText(QString(), lookFont(14.5), Ink::primary, preview);
    previewColumn->addWidget(previewTitle_);
    // gapAbove makes the box the parent of preview, which was created without one. The box, not
    // the widget in it, is what refresh shows and hides and what previewTitle tests; the other
    // parts wrapped this way follow the same pattern.
    previewBox_ = gapAbove(preview, 12, before_);
    beforeColumn->addWidget(previewBox_);

    beforeColumn->addWidget(gapAbove(new SheetText(tr("Then: checks on this computer, a copy at your Git provider, a "
                                                      "backup of Live, the switch. Live stays online."),
                                                   lookFont(13.5), Ink::secondary),
                                     12, before_));
    note_ = new NoteBox(std::nullopt, QString(), false);
    noteBox_ = gapAbove(note_, 12, before_);
    beforeColumn->addWidget(noteBox_);
    column->addWidget(before_);

    // Once started: the steps and the notes of a publish that went through.
    steps_ = new RunSteps;
    stepsBox_ = gapAbove(steps_, 18, content);
    column->addWidget(stepsBox_);
    wayBack_ = new NoteBox(std::nullopt, QString(), false);
    wayBackBox_ = gapAbove(wayBack_, 14, content);
    column->addWidget(wayBackBox_);
    push_ = new NoteBox(std::nullopt, QString(), false);
    pushBox_ = gapAbove(push_, 10, content);
    column->addWidget(pushBox_);

    reason_ = new SheetText(QString(), lookFont(13.5), Ink::red);
    reasonBox_ = gapAbove(reason_, 12, content);
    column->addWidget(reasonBox_);

    auto* buttons = new ButtonRow;
    stop_ = buttons->add(new Capsule6(tr("Stop")));
    close2_ = buttons->add(new Capsule6(tr("Close")));
    cancel_ = buttons->add(new Capsule6(tr("Cancel")));
    getLiveButton_ = buttons->add(new Capsule6(tr("Get Live's state"), Capsule6::Kind::solid()));
    updateButton_ = buttons->add(new Capsule6(tr("Update…"), Capsule6::Kind::tinted(Ink::update, Ink::onUpdate)));
    done_ = buttons->add(new Capsule6(tr("Done"), Capsule6::Kind::solid()));
    publish_ = buttons->add(new Capsule6(tr("Publish to Live"), Capsule6::Kind::solid()));

    // The title and the text start empty; the refresh at the end of the constructor fills them in.
    card_ = new SheetCard(QString(), QString(), content, buttons, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);

    // Each action is copied first: it may end this sheet.
    const auto call = [](const std::function<void()>& f) {
        const auto copy = f;
        // An action that was passed in empty makes the button do nothing.
        if (copy)
            copy();
    };
    connect(stop_, &QAbstractButton::clicked, this, [this] { run_->stop(); });
    connect(close2_, &QAbstractButton::clicked, this, [this, call] { call(close_); });
    connect(cancel_, &QAbstractButton::clicked, this, [this, call] { call(close_); });
    connect(done_, &QAbstractButton::clicked, this, [this, call] { call(close_); });
    connect(getLiveButton_, &QAbstractButton::clicked, this, [this, call] { call(getLive_); });
    connect(updateButton_, &QAbstractButton::clicked, this, [this, call] { call(update_); });
    // The company id is read at the press, so it comes from the latest facts. A second press has
    // no effect, because HeldRun starts its run at most once.
    connect(publish_, &QAbstractButton::clicked, this,
            [this] { run_.start({QStringLiteral("publish-live"), facts_.company.id}); });
    // The run can outlive the sheet, since the task that awaits it shares it. Having the sheet as
    // receiver lets Qt drop the connection when the sheet goes, so a later change does not call
    // into it.
    connect(run_.get(), &StreamRun::changed, this, &PublishSheet::refresh);
    refresh();
}

std::optional<StreamLine> PublishSheet::lastResult(const QByteArray& output)
{
    // Skipping empty parts drops the blank entry that a final line break would leave.
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::optional<StreamLine> result;
    for (const QString& text : lines) {
        std::optional<StreamLine> line = StreamLine::parse(text.toUtf8());
        // Each later result replaces the one before, so of two result lines the second is
        // returned. Lines that do not parse or have another kind are passed over, and output
        // without a result gives none.
        if (line && line->kind == QStringLiteral("result"))
            result = std::move(line);
    }
    return result;
}

void PublishSheet::load()
{
    // The task is not awaited: load returns while the reads go on, and their answers come in
    // through setFiled and setDry.
    loadInto(QPointer<PublishSheet>(this), facts_.company.id);
}

void PublishSheet::setFacts(CompanyFacts facts)
{
    facts_ = std::move(facts);
    refresh();
}

void PublishSheet::setFiled(std::optional<ChangesAnswer> filed)
{
    filed_ = std::move(filed);
    refresh();
}

void PublishSheet::setDry(std::optional<StreamLine> dry)
{
    dry_ = std::move(dry);
    refresh();
}

std::optional<ChangeSide> PublishSheet::hereSide() const
{
    // The filed side wins because it was asked for with its files. The side from the facts serves
    // until that answer arrives, or when the answer has no side for here. Later facts do not
    // replace a filed side.
    if (filed_ && filed_->here)
        return filed_->here;
    return facts_.builtHere();
}

std::optional<NoteBox*> PublishSheet::note() const
{
    // isHidden reports only what was set on the widget itself, so it also works before the sheet
    // is on screen, where isVisible would be false. For the same reason before_ needs its own
    // test: hiding it does not mark the boxes inside it as hidden.
    if (noteBox_->isHidden() || before_->isHidden())
        return std::nullopt;
    return note_;
}

std::optional<QString> PublishSheet::previewTitle() const
{
    if (previewBox_->isHidden() || before_->isHidden())
        return std::nullopt;
    return previewTitle_->text();
}

void PublishSheet::refresh()
{
    const StreamRun& run = *run_;
    const std::optional<ChangeSide> side = hereSide();
    // Without a side both numbers are 0, and the title and text are built all the same.
    const qint64 processes = side ? side->processes : 0;
    const qint64 files = side ? side->files.count : 0;
    card_->setTitle(QStringLiteral("Publish ") + Said::count(processes, QStringLiteral("process"), QStringLiteral("processes"))
                    + QStringLiteral(" to Live"));
    card_->setText(QStringLiteral("Everyone in ") + facts_.company.name + QStringLiteral(" sees them on ")
                   + facts_.liveHost().value_or(QStringLiteral("Live")) + QStringLiteral(" once this is done. ")
                   + Said::count(files, QStringLiteral("file")) + QStringLiteral(" in all, grouped by process."));

    // What counts is a step or an outcome, not the press itself, so the list stays in view until
    // the run has something to show. A run that ends without any step counts as started too.
    const bool started = !run.steps().empty() || run.done().has_value();
    before_->setVisible(!started);
    list_->setSide(side);

    const std::optional<QString> title = dry_ && dry_->committed ? dry_->committed->title() : std::nullopt;
    previewBox_->setVisible(title.has_value());
    previewTitle_->setText(title.value_or(QString()));

    const std::optional<ChangeSide> newer = facts_.newerOnLive();
    const std::optional<VersionChoice> offered = facts_.update();
    const std::optional<QString> liveVersion = facts_.liveVersion();
    // One note shows at a time and the order ranks them: the reason of a refused dry run, then a
    // newer Live, then an update that remains offered. The last needs both versions, because its
    // sentences name both. If none applies, the whole box goes, gap included.
    if (dry_ && dry_->ok == false && dry_->reason) {
        note_->setNote(std::nullopt, *dry_->reason);
        noteBox_->show();
    } else if (newer) {
        note_->setNote(QStringLiteral("Live is newer."), QStringLiteral("Get Live's state first, then publish yours."));
        noteBox_->show();
    } else if (offered && liveVersion) {
        note_->setNote(QStringLiteral("Live stays on Quorvane ") + *liveVersion + QStringLiteral("."),
                       QStringLiteral("The update to ") + offered->version + QStringLiteral(" remains offered."));
        noteBox_->show();
    } else {
        noteBox_->hide();
    }

    stepsBox_->setVisible(started);
    steps_->setSteps(run.steps());
    // done is an optional, so while there is no outcome it equals neither true nor false. The
    // way-back and push notes therefore wait for a run that ended well and left a last line; after
    // a failure both boxes stay hidden.
    const bool went = run.done() == true && run.last().has_value();
    const std::optional<QString> sentence =
        went && run.last()->wayBack ? run.last()->wayBack->sentence : std::optional<QString>();
    const std::optional<QString> pushNote = went && run.last()->push ? run.last()->push->note : std::optional<QString>();
    wayBackBox_->setVisible(sentence.has_value());
    wayBack_->setNote(std::nullopt, sentence.value_or(QString()));
    pushBox_->setVisible(pushNote.has_value());
    push_->setNote(std::nullopt, pushNote.value_or(QString()));

    reasonBox_->setVisible(run.reason().has_value());
    reason_->setText(run.reason().value_or(QString()));
    // The ink is chosen anew each time, since the same line serves an unavailable run and any
    // other reason.
    reason_->setInk(run.unavailable() ? Ink::secondary : Ink::red);

    // The first row of the table that holds decides.
    const std::optional<QString> offer = run.last() ? run.last()->offer : std::nullopt;
    enum class Row { stop, failedGetLive, failedUpdate, done, newerGetLive, dryGetLive, publish };
    Row row;
    // The order matters. A running publish comes before everything else, and an outcome comes
    // before the facts, so a publish that went through shows Done even if Live is still reported
    // as newer. A failed run that offers "get-live" leads to Close and Get Live's state; a failed
    // run with no offer known here falls through to Done. Only without an outcome do the newer
    // side and the dry run's offer count, and Publish is what remains.
    if (run.running())
        row = Row::stop;
    else if (run.done() == false && offer == QStringLiteral("get-live"))
        row = Row::failedGetLive;
    else if (run.done() == false && offer == QStringLiteral("update-live"))
        row = Row::failedUpdate;
    else if (run.done().has_value())
        row = Row::done;
    else if (newer)
        row = Row::newerGetLive;
    else if (dry_ && dry_->offer == QStringLiteral("get-live"))
        row = Row::dryGetLive;
    else
        row = Row::publish;
    // Exactly one row holds, so these lines leave one button for stop and done and two for each
    // other row. Get Live's state serves three rows: after a failure it stands beside Close,
    // before a run beside Cancel.
    stop_->setVisible(row == Row::stop);
    close2_->setVisible(row == Row::failedGetLive || row == Row::failedUpdate);
    cancel_->setVisible(row == Row::newerGetLive || row == Row::dryGetLive || row == Row::publish);
    getLiveButton_->setVisible(row == Row::failedGetLive || row == Row::newerGetLive || row == Row::dryGetLive);
    updateButton_->setVisible(row == Row::failedUpdate);
    done_->setVisible(row == Row::done);
    publish_->setVisible(row == Row::publish);
    // Escape stands for Cancel only in the row where Cancel is also the keyboard's cancel action.
    card_->setEscapeButton(row == Row::publish ? cancel_ : nullptr);
    // This comes last so that the card is refitted to the final texts and the final set of visible
    // parts.
    card_->refit();
}
