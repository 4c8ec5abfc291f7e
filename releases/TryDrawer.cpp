/*
 * Builds a company's try page: a scrolling column of choices above a footer that shows progress or
 * the next action. Changes of the store, the run or the colours end in refresh, which compares a
 * text key of what each half shows with the last one and rebuilds a half only when its key
 * differs. What may be shown or pressed is asked of TryRules, made from the store, the company id
 * and page_. Pick handlers write page_ and refresh, while action buttons hand over to TryWork. A
 * newly displayed value must also enter the matching key, or the page keeps showing the old one.
 */
#include "TryDrawer.h"

#include "ProgressSpinner.h"

#include "Capsule6.h"
#include "DesktopOpener.h"
#include "Ink.h"
#include "LookFont.h"
#include "Said.h"
#include "SaidAgo.h"
#include "Store.h"
#include "TryControls.h"
#include "TryWork.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const QString quick = QStringLiteral("quick");
const QString room = QStringLiteral("room");

// Wraps plain text in a coloured piece of HTML for richLine. Folder names and notes may contain
// "<" or "&", so the text is escaped here and callers pass it raw; escaping it before would show
// the entities. Any weight other than regular and medium becomes 600.
QString span(const QString& text, InkPair ink, QFont::Weight weight = Weight::regular)
{
    const QString w = weight == Weight::regular ? QString() : QStringLiteral("font-weight:%1;").arg(weight == Weight::medium ? 500 : 600);
    // One arg call with three values fills the places in a single pass, so a "%1" inside the text
    // is not taken for a place to fill.
    return QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
        .arg(ink.color().name(QColor::HexArgb), w, text.toHtmlEscaped());
}

// Takes finished HTML and escapes nothing itself, so the string should be put together from span.
QLabel* richLine(const QString& html, qreal size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setFont(lookFont(size));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The line lies on top of a clickable row; letting the mouse through makes a press on the
    // words select the row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

TryText* text(const QString& words, qreal size, QFont::Weight weight, InkPair ink, QWidget* parent)
{
    auto* t = new TryText(words, size, weight, ink, parent);
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    return t;
}

void addSpace(QVBoxLayout* column, int points)
{
    column->addSpacing(points);
}

// A child placed with a leading inset.
void addInset(QVBoxLayout* column, QWidget* widget, int leading)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(leading, 0, 0, 0);
    row->addWidget(widget, 1);
    column->addLayout(row);
}

Capsule6* capsule(const QString& title, Capsule6::Kind kind, QWidget* parent)
{
    auto* button = new Capsule6(title, kind, 40, true, parent);
    button->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return button;
}

Capsule6::Kind tinted()
{
    return Capsule6::Kind::tinted(Ink::trial, Ink::onUpdate);
}

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Ink::blockLine.color());
    }
};

// The first case that fits wins. Commits are mentioned only when the folder has something to count
// against, in amber when there are database changes as well. Open files come up only without such
// a count, so a folder with 3 counted commits and 2 open files speaks of the commits alone.
QString folderLineHtml(const FrameFolder& folder)
{
    QString html = span(FolderTexts::folderName(folder) + QStringLiteral(" · "), Ink::tertiary);
    const std::optional<QString> database = FolderTexts::databaseChanges(folder);
    if (folder.against && folder.commits && database)
        html += span(Said::count(*folder.commits, QStringLiteral("commit")) + QStringLiteral(", ") + *database, Ink::amber);
    else if (folder.against && folder.commits)
        html += span(Said::count(*folder.commits, QStringLiteral("commit")), Ink::secondary);
    else if (folder.changes >= 1)
        html += span(Said::count(folder.changes, QStringLiteral("open file")), Ink::secondary);
    else
        html += span(QStringLiteral("No open files"), Ink::secondary);
    return html;
}

// A note in state "ready" that names its author replaces the given line with the author and the
// green verdict. A ready note without an author falls through to the plain line, which is dimmer
// when there is no note at all.
QString whoLineHtml(const FrameFolder& folder, const QString& line)
{
    if (folder.note && folder.note->state == QStringLiteral("ready") && folder.note->by)
        return span(*folder.note->by + QStringLiteral(" · "), Ink::secondary)
            + span(QStringLiteral("Reviewed, ready"), Ink::green, Weight::medium);
    return span(line, folder.note ? Ink::secondary : Ink::tertiary);
}

// Turns the stream lines of a trial into the step records that TrySteps draws. Lines without a
// step id are left out; a missing state counts as "waiting" and a missing sentence as empty.
std::vector<StreamRun::Step> trialSteps(const TrialStatus& trial)
{
    std::vector<StreamRun::Step> steps;
    for (const StreamLine& line : trial.steps.value_or(std::vector<StreamLine>{}))
        if (line.step)
            steps.push_back({*line.step, line.state.value_or(QStringLiteral("waiting")), line.line.value_or(QString())});
    return steps;
}

// The shared test room's address when it parses; only https is ever opened.
std::optional<QUrl> sharedAddress(const SharedTestRoom* shared)
{
    if (!shared || !shared->address)
        return std::nullopt;
    return DesktopOpener::parseAddress(*shared->address);
}

// The control characters end each field and each step, so different steps cannot run together into
// the same key: id "a" with state "bc" stays different from id "ab" with state "c".
QString stepsKey(const std::vector<StreamRun::Step>& steps)
{
    QString key;
    for (const StreamRun::Step& s : steps)
        key += s.id + u'\x1f' + s.state + u'\x1f' + s.line + u'\x1e';
    return key;
}

// Writes an optional value for a key so that absent and empty differ: nothing gives "-", an empty
// string gives "=", and the text "-" gives "=-". Values other than strings go through int, so true
// becomes "=1" and an enum its number.
template <typename T>
QString opt(const std::optional<T>& value)
{
    if (!value)
        return QStringLiteral("-");
    if constexpr (std::is_same_v<T, QString>)
        return QStringLiteral("=") + *value;
    else
        return QStringLiteral("=") + QString::number(static_cast<int>(*value));
}

// Empties a layout including its nested layouts. A layout does not own the widgets in it, so each
// is detached and deleted separately; takeAt hands the item over, so that is deleted here too.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the page at once, deleted later: it may be the sender of the press that
            // rebuilds the page.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // For a nested layout the item is the layout itself. It has to be emptied before the
        // delete below, or its widgets would stay behind on the page.
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

TryDrawer::TryDrawer(Store& store, const QString& companyId, QWidget* parent)
    : QWidget(parent), store_(store), id_(companyId)
{
    // The default way to close is to clear the store's workbench. This and the directory chooser
    // below can be replaced through their setters.
    close_ = [this] { store_.workbench = std::nullopt; };
    chooseDirectory_ = [](QWidget* parent) -> std::optional<QString> {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        // The folder as chosen, symbolic links kept: they are resolved when matching.
        dialog.setOption(QFileDialog::DontResolveSymlinks, true);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Try This Folder"));
        dialog.setWindowModality(Qt::WindowModal);
        // exec runs an event loop of its own, so the store can change and refresh can rebuild the
        // page while the dialog is open.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    };

    setAutoFillBackground(false);
    auto* root = new QVBoxLayout(this);
    // One point at the leading edge for the line drawn there.
    root->setContentsMargins(1, 0, 0, 0);
    root->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    choices_ = new QWidget(scroll_);
    choices_->setAutoFillBackground(false);
    auto* choicesColumn = new QVBoxLayout(choices_);
    choicesColumn->setContentsMargins(20, 40, 20, 12);
    choicesColumn->setSpacing(0);
    scroll_->setWidget(choices_);
    // The scroll area fills its widget with the window colour; the page's rail shows through.
    choices_->setAutoFillBackground(false);
    // The height of wrapped text depends on the width of the viewport, so its resizes are watched
    // to measure the choices again.
    scroll_->viewport()->installEventFilter(this);
    root->addWidget(scroll_, 1);

    footer_ = new QWidget(this);
    auto* footerColumn = new QVBoxLayout(footer_);
    footerColumn->setContentsMargins(20, 10, 20, 16);
    footerColumn->setSpacing(10);
    root->addWidget(footer_, 0);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes the page only while the focus is on the drawer or a widget inside it.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (close_)
            close_();
    });

    connect(&store_, &Store::changed, this, &TryDrawer::refresh);
    // This connection belongs to the run of one company, so setCompany has to move it along with
    // id_.
    connect(&store_.tryRun(id_), &StreamRun::changed, this, &TryDrawer::refresh);
    // Rich text and style sheets keep the colours they were built with. Clearing both keys makes
    // refresh rebuild both halves, since a real key contains separators and so never equals an
    // empty one; update repaints the background and the line at the edge.
    connect(Ink::signal(), &InkSignal::changed, this, [this] {
        choicesKey_.clear();
        footerKey_.clear();
        refresh();
        update();
    });
    // Nothing has been built yet and the stored keys are empty, so this call fills both halves.
    refresh();
}

TryDrawer::~TryDrawer()
{
    // A check still running for this page drops its late result.
    companyTestCancel_.cancel();
}

TryRules TryDrawer::rules() const
{
    return TryRules(store_, id_, page_);
}

// Moves the page to another company. The same id returns early, so a running check and the choices
// made are kept. On a real change the data choice and the pending check are dropped, while the
// picked folder and the way stay in page_.
void TryDrawer::setCompany(const QString& companyId)
{
    if (companyId == id_)
        return;
    // This must come before id_ changes, because the old run is looked up by the old id. Otherwise
    // the page would go on refreshing for a company it no longer shows.
    disconnect(&store_.tryRun(id_), &StreamRun::changed, this, &TryDrawer::refresh);
    id_ = companyId;
    connect(&store_.tryRun(id_), &StreamRun::changed, this, &TryDrawer::refresh);
    page_.quickData.reset();
    page_.companyTestRequest.reset();
    companyTestCancel_.cancel();
    // The next check gets its own token, so cancelling the old one does not reach it.
    companyTestCancel_ = CancelToken();
    TryWork::loadDrawer(store_, id_);
    refresh();
}

void TryDrawer::setCloseAction(std::function<void()> close)
{
    close_ = std::move(close);
}

void TryDrawer::setDirectoryChooser(std::function<std::optional<QString>(QWidget*)> choose)
{
    chooseDirectory_ = std::move(choose);
}

void TryDrawer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show loads the data; hiding and showing the page again does not. A change of
    // company loads for itself in setCompany.
    if (!loadedOnce_) {
        loadedOnce_ = true;
        TryWork::loadDrawer(store_, id_);
    }
}

void TryDrawer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Ink::rail.color());
    // The line fills the one point that the root layout leaves free at its left edge, so no child
    // covers it.
    p.fillRect(QRect(0, 0, 1, height()), Ink::blockLine.color());
}

bool TryDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        fitChoices();
    return QWidget::eventFilter(watched, event);
}

void TryDrawer::fitChoices()
{
    // Wrapped texts would rather shrink than scroll: the content keeps the height it needs at
    // the width it is given, and the area scrolls instead.
    QLayout* column = choices_->layout();
    // Before the first layout pass the viewport may have no width and there is nothing to measure;
    // its resize event brings the call back here.
    const int width = scroll_->viewport()->width();
    if (width > 0) {
        // Rows may just have been added or removed. Activating the layout first makes the
        // measurement below count the present rows.
        column->activate();
        const int needed = column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->sizeHint().height();
        // The scroll area resizes its widget to the viewport but not below this minimum. With 700
        // needed and 500 visible, the content stays 700 high and the remaining 200 are scrolled.
        choices_->setMinimumHeight(needed);
    }
}

// Brings the page up to date and costs little when nothing shown has changed, so it can be called
// after any event. Each new key is stored before its rebuild starts; a refresh set off during the
// rebuild then finds the key equal and does not start the same work again.
void TryDrawer::refresh()
{
    const QString choices = choicesKey();
    if (choices != choicesKey_) {
        choicesKey_ = choices;
        rebuildChoices();
    }
    const QString footer = footerKey();
    if (footer != footerKey_) {
        footerKey_ = footer;
        rebuildFooter();
    }
}

// Collects what rebuildChoices and its helpers read, already in the form in which it is shown. The
// order of the parts has no meaning, but it must be the same on each call.
QString TryDrawer::choicesKey() const
{
    const TryRules r = rules();
    const Company* company = store_.listedCompany(id_);
    const TrialStatus* trial = r.trial();
    QStringList k;
    k << (company ? company->name : id_) << opt(r.counted()) << QString::number(r.canTryCompanyTest())
      << QString::number(r.trialActive()) << opt(r.activity()) << opt(r.wayNow()) << opt(r.secondWay())
      << opt(r.blocked(quick)) << opt(r.blocked(room)) << opt(r.dataNow()) << QString::number(r.readingTrial())
      << QString::number(r.readingFolders()) << opt(r.liveLine()) << opt(r.quickDataBlock(r.dataNow()))
      << opt(r.pickedDir()) << QString::number(page_.companyTestRequest.has_value())
      << QString::number(store_.liveFoldersProblem.contains(id_));
    // Both flags keep three states apart, unknown "-", false "=0" and true "=1", so the key also
    // changes when the engine first reports them.
    if (trial)
        k << opt(trial->testCopy.has_value() ? std::optional<int>(*trial->testCopy) : std::nullopt)
          << opt(trial->testDataPane.has_value() ? std::optional<int>(*trial->testDataPane) : std::nullopt);
    if (company)
        k << QString::number(company->local.value_or(false)) << QString::number(static_cast<int>(company->state));
    // The age enters as its finished wording rather than as a time, so the passing of time causes
    // a rebuild only once a refresh finds different words.
    for (const FrameFolder& f : r.folders())
        k << f.dir << FolderTexts::shownTitle(f) << opt(Said::ago(f.changedAt)) << opt(FolderTexts::whoLine(f))
          << folderLineHtml(f) << opt(f.note ? f.note->look : std::nullopt) << opt(f.note ? f.note->state : std::nullopt)
          << opt(f.note ? f.note->by : std::nullopt);
    return k.join(u'\x1f');
}

// The same for the footer, including the steps of the run and of the trial. Each step that arrives
// therefore changes the key and replaces the footer's widgets.
QString TryDrawer::footerKey() const
{
    const TryRules r = rules();
    const Company* company = store_.listedCompany(id_);
    const TrialStatus* trial = r.trial();
    QStringList k;
    k << opt(r.problemLine()) << QString::number(r.trialActive()) << opt(r.trialLine()) << opt(r.activity())
      << QString::number(r.readingFolders()) << opt(r.wayNow()) << opt(r.blocked(quick)) << opt(r.blocked(room))
      << opt(r.pickedDir()) << QString::number(r.readingTrial()) << opt(r.dataNow())
      << opt(r.quickDataBlock(r.dataNow())) << stepsKey(store_.tryRun(id_).steps());
    if (company)
        k << opt(company->problem) << company->name;
    // The flag is needed besides the steps: a trial whose lines all lack a step id gives the same
    // empty steps key as a trial without lines, yet only the first gets a TrySteps widget.
    if (trial)
        k << stepsKey(trialSteps(*trial)) << QString::number(trial->steps.has_value() && !trial->steps->empty());
    // Parts of the request that do not exist yet are written as "-", so the footer is rebuilt when
    // the test room, the answer or the end is first recorded.
    if (const std::optional<TryRequest> request = r.request()) {
        k << request->branch << request->title << request->askedAt << request->stage
          << (request->testRoom ? request->testRoom->version + request->testRoom->at : QStringLiteral("-"))
          << (request->answer ? request->answer->word + request->answer->at : QStringLiteral("-"))
          << (request->ended ? request->ended->how + request->ended->version : QStringLiteral("-"));
    }
    if (const SharedTestRoom* shared = r.sharedRoom())
        k << opt(shared->address);
    return k.join(u'\x1f');
}

void TryDrawer::rebuildChoices()
{
    // The cast relies on the constructor having given choices_ a vertical box layout; the footer
    // does the same with its own.
    auto* column = static_cast<QVBoxLayout*>(choices_->layout());
    clearLayout(column);
    const TryRules r = rules();
    const Company* company = store_.listedCompany(id_);
    // A company missing from the store's list is shown by its id, so the page can be built before
    // the list has arrived.
    const QString name = company ? company->name : id_;

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(text(QStringLiteral("Try a change"), 22, Weight::semibold, Ink::primary, choices_), 0, Qt::AlignBaseline);
    header->addStretch(1);
    auto* close = new CloseCircle(choices_);
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Close Try a change"));
    close->setAccessibleName(QStringLiteral("Close Try a change"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (close_)
            close_();
    });
    header->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(header);

    addSpace(column, 6);
    column->addWidget(text(r.canTryCompanyTest()
                               ? QStringLiteral("Try a work folder or the company’s signed version in Test.")
                               : QStringLiteral("Runs ") + name + QStringLiteral(" with a Quorvane from a work folder."),
        14, Weight::regular, Ink::secondary, choices_));

    addSpace(column, 18);
    const std::optional<QString> counted = r.counted();
    column->addWidget(text(counted ? QStringLiteral("Work folder, with commits beyond Live's release ") + *counted
                                   : QStringLiteral("Work folder"),
        13, Weight::semibold, Ink::secondary, choices_));

    addSpace(column, 10);
    addFolderRows(column);

    if (const std::optional<QString> live = r.liveLine()) {
        addSpace(column, 6);
        auto* line = text(*live, 12.5, Weight::regular, Ink::tertiary, choices_);
        line->setObjectName(QStringLiteral("liveLine"));
        addInset(column, line, 12);
    }

    addSpace(column, 8);
    auto* choose = new QPushButton(QStringLiteral("Choose folder…"), choices_);
    choose->setObjectName(QStringLiteral("chooseFolder"));
    choose->setFlat(true);
    choose->setCursor(Qt::PointingHandCursor);
    choose->setFont(lookFont(14, Weight::medium));
    // The colours are written into the style sheet as fixed names and do not follow Ink. The
    // appearance handler in the constructor renews them by forcing a rebuild.
    choose->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; text-align: left; }"
                                         "QPushButton:disabled { color: %2; }"
                                         "QPushButton:focus { text-decoration: underline; }")
                              .arg(Ink::link.color().name(), Ink::tertiary.color().name()));
    // Locked under the same condition as the folder rows and the way cards: the folder must not
    // change under a trial or an activity in progress.
    choose->setEnabled(!r.trialActive() && !r.activity());
    connect(choose, &QPushButton::clicked, this, &TryDrawer::chooseFolder);
    auto* chooseRow = new QHBoxLayout;
    chooseRow->setContentsMargins(12, 0, 0, 0);
    chooseRow->addWidget(choose);
    chooseRow->addStretch(1);
    column->addLayout(chooseRow);

    addSpace(column, 18);
    column->addWidget(text(QStringLiteral("Way"), 13, Weight::semibold, Ink::secondary, choices_));
    addSpace(column, 10);
    addWayColumn(column);

    if (r.canTryCompanyTest())
        addCompanyTest(column);
    column->addStretch(1);
    // New content does not resize the viewport by itself, so the event filter may stay silent and
    // the needed height is measured here.
    fitChoices();
}

// Builds the rows in a widget of their own before that widget goes into the page. Its height can
// then be measured first, to decide whether the list is shown in full or gets a scroll area.
void TryDrawer::addFolderRows(QVBoxLayout* column)
{
    const TryRules r = rules();
    const std::vector<FrameFolder> folders = r.folders();
    const std::optional<QString> picked = r.pickedDir();
    const bool locked = r.trialActive() || r.activity();

    auto* list = new QWidget(choices_);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (const FrameFolder& folder : folders) {
        // Comparing an empty optional with a folder gives false, so without a pick no row is
        // selected.
        const bool selected = picked == folder.dir;
        auto* row = new ChoiceBlock(10, 1.5, false, list);
        row->setObjectName(QStringLiteral("folder:") + folder.dir);
        row->setSelected(selected);
        row->setPressable(!locked);
        row->setToolTip(folder.dir);
        row->setAccessibleName(FolderTexts::shownTitle(folder));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 8, 10, 8);
        line->setSpacing(12);
        line->addWidget(new Radio(selected, row), 0, Qt::AlignVCenter);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(3);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(text(FolderTexts::shownTitle(folder), 13.5, Weight::medium, Ink::primary, row), 1);
        top->addSpacing(6);
        if (const std::optional<QString> ago = Said::ago(folder.changedAt)) {
            auto* age = text(*ago, 12, Weight::regular, Ink::secondary, row);
            // The age keeps to one line and its natural width; the title beside it has the stretch
            // and does the wrapping.
            age->setWordWrap(false);
            top->addWidget(age, 0, Qt::AlignTop);
        }
        lines->addLayout(top);
        if (const std::optional<QString> who = FolderTexts::whoLine(folder))
            lines->addWidget(richLine(whoLineHtml(folder, *who), 12, row));
        // The hint from the note appears on the selected row only, which is why a pick can change
        // the height of the list.
        if (selected && folder.note && folder.note->look)
            lines->addWidget(text(QStringLiteral("Look at: ") + *folder.note->look, 12, Weight::regular, Ink::secondary, row));
        lines->addWidget(richLine(folderLineHtml(folder), 12, row));
        lines->addStretch(1);
        line->addLayout(lines, 1);
        // The loop variable and the folder list are gone by the time of a click, so the handler
        // keeps its own copy of the path.
        const QString dir = folder.dir;
        connect(row, &QAbstractButton::clicked, this, [this, dir] { pickFolder(dir); });
        rows->addWidget(row);
    }
    // An empty list means "no folder" only when reading has ended without a recorded problem. In
    // the other cases the list stays blank here.
    if (folders.empty() && !r.readingFolders() && !store_.liveFoldersProblem.contains(id_)) {
        rows->addSpacing(8);
        auto* none = text(QStringLiteral("No work folder beside Quorvane."), 13, Weight::regular, Ink::tertiary, list);
        none->setAlignment(Qt::AlignHCenter);
        rows->addWidget(none);
        rows->addSpacing(8);
    }

    // The 40 are the left and right margins of the choices column, 20 each: a viewport of 400
    // leaves 360 for the rows. The floor of 200 keeps the measurement sensible while the viewport
    // has no real width yet.
    const int width = std::max(200, scroll_->viewport()->width() - 40);
    const int height = list->hasHeightForWidth() ? list->heightForWidth(width) : list->sizeHint().height();
    // A list of 180 goes straight into the column. One of 300 gets an area fixed at 220 and
    // scrolls its last 80 there, so the way cards below stay within reach.
    if (height <= 220) {
        column->addWidget(list);
        return;
    }
    auto* area = new QScrollArea(choices_);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setFixedHeight(220);
    area->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    area->setWidget(list);
    // Handing the widget to the scroll area turns its background fill on, so it is turned off once
    // more after setWidget.
    list->setAutoFillBackground(false);
    column->addWidget(area);
}

// Adds the card of the quick look, its data picker and, when the rules offer it as the second way,
// the card of the test room. The card lambda uses the local rules by reference and so must run
// before this method returns; the click handlers copy only the way id.
void TryDrawer::addWayColumn(QVBoxLayout* column)
{
    const TryRules r = rules();
    auto card = [&](const QString& way, const QString& title, const QString& detail) {
        const bool active = r.trialActive();
        // During a trial no reason for a block is asked for. The cards then keep their normal
        // colours and show no amber line, and are locked through the pressable flag alone.
        const std::optional<QString> reason = active ? std::nullopt : r.blocked(way);
        const bool usable = !reason;
        const bool chosen = r.wayNow() == way;
        auto* block = new ChoiceBlock(12, 1.5, true, choices_);
        block->setObjectName(QStringLiteral("way:") + way);
        block->setSelected(chosen);
        block->setPressable(usable && !active && !r.activity());
        block->setAccessibleName(title);
        auto* row = new QHBoxLayout(block);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto* radio = new Radio(chosen, block);
        radio->setFaded(!usable);
        auto* radioColumn = new QVBoxLayout;
        radioColumn->setContentsMargins(0, 2, 0, 0);
        radioColumn->addWidget(radio);
        radioColumn->addStretch(1);
        row->addLayout(radioColumn);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(4);
        lines->addWidget(text(title, 15, Weight::semibold, usable ? Ink::primary : Ink::secondary, block));
        lines->addWidget(text(detail, 12.5, Weight::regular, Ink::secondary, block));
        if (reason) {
            auto* why = text(*reason, 12.5, Weight::medium, Ink::amber, block);
            why->setObjectName(QStringLiteral("reason:") + way);
            lines->addWidget(why);
        }
        row->addLayout(lines, 1);
        connect(block, &QAbstractButton::clicked, this, [this, way] { pickWay(way); });
        column->addWidget(block);
    };
    card(quick, QStringLiteral("Quick look"), QStringLiteral("Runs this folder’s unreleased code from this Mac."));
    // The data question belongs to the quick look, so it sits directly under that card and goes
    // away when the other way is chosen or a trial runs.
    if (r.wayNow() == quick && !r.trialActive()) {
        column->addSpacing(10);
        addQuickDataPicker(column);
    }
    if (r.secondWay() == room) {
        column->addSpacing(10);
        card(room, QStringLiteral("Try in the test room"),
            QStringLiteral("The next candidate runs in the shared test room on synthetic data. Sign in from here when "
                           "it is ready."));
    }
}

// Adds the choice between the test copy and live data, followed by what the current choice means
// and, when the rules name one, the reason why it cannot be used yet.
void TryDrawer::addQuickDataPicker(QVBoxLayout* column)
{
    const TryRules r = rules();
    const TrialStatus* trial = r.trial();
    const std::optional<QuickData> data = r.dataNow();
    auto* box = new QWidget(choices_);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(12, 0, 12, 0);
    lines->setSpacing(6);
    lines->addWidget(text(QStringLiteral("Data for Quick look"), 13, Weight::semibold, Ink::primary, box));

    auto* segments = new QHBoxLayout;
    segments->setSpacing(4);
    // The choice also waits while the trial status is being read, because that status decides
    // whether a test copy is offered at all.
    const bool disabled = r.trialActive() || r.activity() || r.readingTrial();
    auto segment = [&](const QString& title, std::optional<QuickData> value, const QString& name) {
        auto* button = new QPushButton(title, box);
        button->setObjectName(name);
        button->setCheckable(true);
        // Two empty optionals are equal, so the "Choose data" segment appears checked as long as
        // nothing is chosen.
        button->setChecked(data == value);
        button->setEnabled(!disabled);
        button->setAccessibleDescription(QStringLiteral("Data for Quick look"));
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(lookFont(12.5, Weight::medium));
        button->setStyleSheet(QStringLiteral(
            "QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 6px; padding: 4px 12px; }"
            "QPushButton:checked { color: %4; background: %5; border-color: %5; }"
            "QPushButton:disabled { color: %6; }"
            "QPushButton:focus { border-color: %7; }")
                .arg(Ink::primary.color().name(), Ink::raised.color().name(), Ink::blockLine.color().name(),
                    Ink::onUpdate.color().name(), Ink::trial.color().name(), Ink::tertiary.color().name(),
                    Ink::link.color().name()));
        // The placeholder has no value to pick. A click would uncheck it, as with any checkable
        // button, so its handler simply checks it again.
        if (value)
            connect(button, &QPushButton::clicked, this, [this, value] { pickData(*value); });
        else
            connect(button, &QPushButton::clicked, button, [button] { button->setChecked(true); });
        segments->addWidget(button);
    };
    if (!data)
        segment(QStringLiteral("Choose data"), std::nullopt, QStringLiteral("data:none"));
    // An unread trial status and a missing flag both count as "no test copy", which leaves live
    // data as the only real segment.
    if (trial && trial->testCopy.value_or(false))
        segment(QStringLiteral("Test copy"), QuickData::test, QStringLiteral("data:test"));
    segment(QStringLiteral("Live data"), QuickData::live, QStringLiteral("data:live"));
    segments->addStretch(1);
    lines->addLayout(segments);

    if (data == QuickData::live) {
        lines->addWidget(text(QStringLiteral("Changes you save here are saved on Live."), 12.5, Weight::regular, Ink::amber, box));
    } else if (data == QuickData::test) {
        const Company* company = store_.listedCompany(id_);
        // Fetching again needs a reported data pane and a company that is both local and running.
        // If one of these is missing or unknown, the button is disabled and a sentence below it
        // says so.
        const bool enabled = trial && trial->testDataPane.value_or(false) && company && company->local.value_or(false)
            && company->state == CompanyState::running;
        auto* refetch = new QPushButton(QStringLiteral("Daten neu holen"), box);
        refetch->setObjectName(QStringLiteral("refetchTestData"));
        refetch->setEnabled(enabled);
        connect(refetch, &QPushButton::clicked, this, [this] {
            // The company is looked up again on the click, since the pointer from the time of
            // building may no longer be valid; a company that has left the list makes the click do
            // nothing.
            if (const Company* c = store_.listedCompany(id_))
                store_.open(*c, QStringLiteral("test-data"));
        });
        auto* refetchRow = new QHBoxLayout;
        refetchRow->addWidget(refetch);
        refetchRow->addStretch(1);
        lines->addLayout(refetchRow);
        if (!enabled)
            lines->addWidget(text(QStringLiteral("Die Daten dieser Testkopie können hier noch nicht neu geholt werden."),
                12.5, Weight::regular, Ink::tertiary, box));
    }
    if (const std::optional<QString> block = r.quickDataBlock(data)) {
        auto* why = text(*block, 12.5, Weight::regular, Ink::amber, box);
        why->setObjectName(QStringLiteral("quickDataBlock"));
        lines->addWidget(why);
    }
    column->addWidget(box);
}

void TryDrawer::addCompanyTest(QVBoxLayout* column)
{
    const TryRules r = rules();
    const Company* company = store_.listedCompany(id_);
    addSpace(column, 14);
    column->addWidget(new Divider(choices_));
    addSpace(column, 14);
    auto* button = capsule(QStringLiteral("Try ") + (company ? company->name : id_) + QStringLiteral(" in its Test room"),
        Capsule6::Kind::quiet(), choices_);
    button->setObjectName(QStringLiteral("companyTest"));
    // The request token stays set for as long as a check runs, so the button cannot start a second
    // one beside it.
    button->setEnabled(!r.trialActive() && !r.activity() && !page_.companyTestRequest);
    connect(button, &QAbstractButton::clicked, this, &TryDrawer::askCompanyTest);
    column->addWidget(button);
    addSpace(column, 6);
    column->addWidget(text(QStringLiteral("Opens the company’s own Test sign-in when it runs this checkout and signed release."),
        12.5, Weight::regular, Ink::tertiary, choices_));
}

// Builds the footer from the top down: the last problem, the lines about a running trial, then the
// progress or action from addFooterMain. The company's own problem is shown here only during a
// trial.
void TryDrawer::rebuildFooter()
{
    auto* column = static_cast<QVBoxLayout*>(footer_->layout());
    clearLayout(column);
    const TryRules r = rules();
    const Company* company = store_.listedCompany(id_);
    if (const std::optional<QString> problem = r.problemLine()) {
        auto* line = text(*problem, 13, Weight::regular, Ink::red, footer_);
        line->setObjectName(QStringLiteral("problemLine"));
        column->addWidget(line);
    }
    if (r.trialActive()) {
        if (const std::optional<QString> trying = r.trialLine()) {
            auto* line = text(*trying, 13.5, Weight::regular, Ink::secondary, footer_);
            line->setObjectName(QStringLiteral("trialLine"));
            column->addWidget(line);
        }
        if (company && company->problem)
            column->addWidget(text(*company->problem, 13, Weight::regular, Ink::amber, footer_));
    }
    addFooterMain(column);
    // With no items in it the footer is hidden; otherwise its margins would leave an empty strip
    // of 26 points below the choices.
    footer_->setVisible(column->count() > 0);
    fitChoices();
}

void TryDrawer::addPending(QVBoxLayout* column, const QString& words)
{
    auto* row = new QWidget(footer_);
    row->setObjectName(QStringLiteral("pending"));
    row->setAccessibleName(words);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new ProgressSpinner(14, row), 0, Qt::AlignVCenter);
    line->addWidget(text(words, 13, Weight::regular, Ink::secondary, row), 1);
    column->addWidget(row);
}

// Picks one content for the footer, and the first case that fits wins: an activity, a running
// trial, folders still being read, the test room way, the quick look still being checked, the
// quick look ready to start. When no case fits, nothing is added. The order matters because an
// activity hides the buttons that could start another.
void TryDrawer::addFooterMain(QVBoxLayout* column)
{
    const TryRules r = rules();
    if (const std::optional<TryActivity> activity = r.activity()) {
        const std::vector<StreamRun::Step>& steps = store_.tryRun(id_).steps();
        // Only the start streams steps. Until its first step arrives, it shows the same spinner
        // and sentence as the other activities.
        if (*activity == TryActivity::starting && !steps.empty())
            column->addWidget(new TrySteps(steps, footer_));
        else
            addPending(column, word(*activity));
        return;
    }
    if (r.trialActive()) {
        // The pointer is used without a check below, which relies on trialActive being true only
        // when a trial status exists.
        const TrialStatus* trial = r.trial();
        if (trial->steps && !trial->steps->empty())
            column->addWidget(new TrySteps(trialSteps(*trial), footer_));
        auto* back = capsule(QStringLiteral("Back to the released version"), Capsule6::Kind::solid(), footer_);
        back->setObjectName(QStringLiteral("backToReleased"));
        connect(back, &QAbstractButton::clicked, this, [this] { TryWork::backToReleased(store_, id_); });
        column->addWidget(back);
        return;
    }
    if (r.readingFolders()) {
        addPending(column, QStringLiteral("Checking work folders…"));
        return;
    }
    const std::optional<QString> way = r.wayNow();
    // The room way comes before the wait below, so it is not held up while the quick look is still
    // being checked.
    if (way == room && !r.blocked(room) && r.pickedDir()) {
        addRoomFooter(column);
        return;
    }
    if (way == quick && r.readingTrial()) {
        addPending(column, QStringLiteral("Checking Quick look on this computer…"));
        return;
    }
    if (way == quick && !r.blocked(quick) && r.pickedDir()) {
        auto* startButton = capsule(QStringLiteral("Start the quick look"), tinted(), footer_);
        startButton->setObjectName(QStringLiteral("startQuickLook"));
        // The button already appears when way and folder fit, but stays disabled until data is
        // chosen and the rules have nothing against that choice.
        startButton->setEnabled(r.dataNow() && !r.quickDataBlock(r.dataNow()));
        // page_ is read at the click and not copied here, so the start uses the choices as they
        // stand then.
        connect(startButton, &QAbstractButton::clicked, this, [this] { TryWork::start(store_, id_, page_); });
        column->addWidget(startButton);
    }
}

// Shows the state of a request for the shared test room. An open request gets its steps and the
// actions of its stage; without one, the outcome of an ended request may be shown above the button
// that asks for a new try.
void TryDrawer::addRoomFooter(QVBoxLayout* column)
{
    const TryRules r = rules();
    const std::optional<TryRequest> request = r.request();
    const std::optional<TryRequest> open = r.openRequest();
    if (open) {
        // The buttons outlive this method, so their handlers copy the request. The answer and the
        // withdrawal thus name the request that was on screen when they were pressed.
        const TryRequest req = *open;
        column->addWidget(new TrySteps(RoomTexts::requestSteps(req), footer_));
        // Only in this stage is there something to sign in to and judge. In any other stage the
        // request can just be withdrawn.
        if (req.stage == QStringLiteral("test-room")) {
            const std::optional<QUrl> address = sharedAddress(r.sharedRoom());
            // The host is named only when the address could be read and has one; otherwise the
            // sentence closes up without the place.
            const QString place = address && !address->host().isEmpty() ? QStringLiteral(" at ") + address->host() : QString();
            column->addWidget(text(req.title + QStringLiteral(" runs in Shared Test") + place + QStringLiteral(", on synthetic data."),
                13, Weight::regular, Ink::secondary, footer_));
            auto* signIn = capsule(QStringLiteral("Sign in to Shared Test"), tinted(), footer_);
            signIn->setObjectName(QStringLiteral("signIn"));
            connect(signIn, &QAbstractButton::clicked, this, [this] { TryWork::signIn(store_, id_, page_); });
            column->addWidget(signIn);
            // Signing in does not use this address, so its button above is there without one; only
            // opening the room directly depends on it.
            if (address) {
                auto* openShared = capsule(QStringLiteral("Open Shared Test"), Capsule6::Kind::solid(), footer_);
                openShared->setObjectName(QStringLiteral("openShared"));
                const QUrl url = *address;
                // Only an https address of the engine's is opened.
                connect(openShared, &QAbstractButton::clicked, this,
                    [url] { DesktopOpener::current().open(url, {QStringLiteral("https")}); });
                column->addWidget(openShared);
            }
            // A recorded answer takes the place of the two buttons, so a second one cannot be
            // given from this page. Any word other than "release" reads as "Not like this"; the
            // buttons send "release" or "back".
            if (req.answer) {
                const std::optional<QString> at = Said::when(req.answer->at);
                column->addWidget(text(QStringLiteral("Your word: ")
                        + (req.answer->word == QStringLiteral("release") ? QStringLiteral("Good, release it")
                                                                         : QStringLiteral("Not like this"))
                        + (at ? QStringLiteral(", ") + *at : QString()) + QStringLiteral(". The slot holder carries it out."),
                    13, Weight::regular, Ink::secondary, footer_));
            } else {
                auto* words = new QHBoxLayout;
                words->setSpacing(8);
                auto* good = capsule(QStringLiteral("Good, release it"), Capsule6::Kind::solid(), footer_);
                good->setObjectName(QStringLiteral("answerRelease"));
                auto* notLike = capsule(QStringLiteral("Not like this"), Capsule6::Kind::solid(), footer_);
                notLike->setObjectName(QStringLiteral("answerBack"));
                connect(good, &QAbstractButton::clicked, this,
                    [this, req] { TryWork::answer(store_, id_, page_, req, QStringLiteral("release")); });
                connect(notLike, &QAbstractButton::clicked, this,
                    [this, req] { TryWork::answer(store_, id_, page_, req, QStringLiteral("back")); });
                words->addWidget(good);
                words->addWidget(notLike);
                column->addLayout(words);
                column->addWidget(text(QStringLiteral("Your word goes to the slot holder. The test room can go back for 24 "
                                                      "hours after its update."),
                    12.5, Weight::regular, Ink::tertiary, footer_));
            }
        } else {
            column->addWidget(text(QStringLiteral("The slot holder sees the request in the rollout plan. Nothing starts before that."),
                13, Weight::regular, Ink::secondary, footer_));
            auto* withdraw = capsule(QStringLiteral("Withdraw the request"), Capsule6::Kind::solid(), footer_);
            withdraw->setObjectName(QStringLiteral("withdraw"));
            connect(withdraw, &QAbstractButton::clicked, this, [this, req] { TryWork::withdraw(store_, id_, page_, req); });
            column->addWidget(withdraw);
        }
        return;
    }
    // An ended request is no longer open, so its outcome stands above a fresh offer to ask. Any
    // ending other than "released" is described as a try whose room is taken back.
    if (request && request->ended) {
        const TryRequest::Ended& ended = *request->ended;
        column->addWidget(text(ended.how == QStringLiteral("released")
                                   ? QStringLiteral("Released with ") + ended.version + QStringLiteral(".")
                                   : QStringLiteral("The try with ") + ended.version
                                       + QStringLiteral(" ended; the slot holder takes the test room back."),
            13, Weight::regular, Ink::secondary, footer_));
    }
    auto* ask = capsule(QStringLiteral("Ask for a try in the test room"), tinted(), footer_);
    ask->setObjectName(QStringLiteral("ask"));
    ask->setEnabled(r.pickedDir() && !r.blocked(room));
    connect(ask, &QAbstractButton::clicked, this, [this] { TryWork::ask(store_, id_, page_); });
    column->addWidget(ask);
    column->addWidget(text(QStringLiteral("Nothing starts now. The request waits on this Mac until the slot holder takes it "
                                          "into the next candidate."),
        12.5, Weight::regular, Ink::tertiary, footer_));
}

// Each pick calls this, so a failure that belonged to the earlier choice does not stay in the
// footer. The callers refresh afterwards, which takes the line off the page.
void TryDrawer::clearProblem()
{
    store_.tryProblems.remove(id_);
}

void TryDrawer::pickFolder(const QString& dir)
{
    const TryRules r = rules();
    // Buttons show the state of the last rebuild, so the lock is asked again at the moment of the
    // click.
    if (r.trialActive() || r.activity())
        return;
    page_.picked = dir;
    clearProblem();
    refresh();
}

void TryDrawer::pickWay(const QString& way)
{
    const TryRules r = rules();
    if (r.trialActive() || r.activity())
        return;
    page_.way = way;
    clearProblem();
    refresh();
}

void TryDrawer::pickData(QuickData data)
{
    page_.quickData = data;
    clearProblem();
    refresh();
}

// Takes a folder from the chooser and makes it the picked one, whether or not the rules already
// know it. A cancelled dialog and an empty path leave the page as it was.
void TryDrawer::chooseFolder()
{
    if (!chooseDirectory_)
        return;
    const std::optional<QString> chosen = chooseDirectory_(this);
    if (!chosen || chosen->isEmpty())
        return;
    const QFileInfo info(*chosen);
    // Links are resolved so that a folder reached through one matches its known entry: a link to
    // /work/a becomes /work/a. The canonical path is empty for a path that does not exist, and
    // then the absolute one is used.
    const QString path = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const std::vector<FrameFolder> known = rules().known();
    FrameFolder folder;
    const auto it = std::find_if(known.begin(), known.end(), [&](const FrameFolder& f) { return f.dir == path; });
    if (it != known.end()) {
        folder = *it;
    } else {
        // An unknown folder gets a minimal record: the resolved path as its identity, no changes,
        // not the main folder, and ready.
        folder.dir = path;
        QString asChosen = *chosen;
        // fileName is empty for a path that ends in a slash, so "/work/a/" is cut to "/work/a" and
        // gives "a". The size check leaves the root "/" as it is. The name comes from the path as
        // chosen, so a link keeps its own name.
        while (asChosen.size() > 1 && asChosen.endsWith(QLatin1Char('/')))
            asChosen.chop(1);
        folder.name = QFileInfo(asChosen).fileName();
        folder.main = false;
        folder.changes = 0;
        folder.ready = true;
    }
    // The whole record is kept beside the path, because a folder chosen by hand may be in no list
    // from which it could be looked up again.
    page_.chosen = folder;
    page_.picked = path;
    clearProblem();
    refresh();
}

namespace {

// The page's keyed task for one Test room check: clears the token afterwards only when it is
// still the one it was started for.
QCoro::Task<> runCompanyTest(QPointer<TryDrawer> page, Store* store, QString id, CancelToken cancel, QUuid token,
    std::function<void(QUuid)> clear)
{
    // The parameters are taken by value because this coroutine outlives the call that started it.
    // The store comes as a plain pointer and must exist for as long as the check runs.
    QCoro::Task<> check = TryWork::openCompanyTest(*store, id, cancel);
    co_await std::move(check);
    // The page may have been closed during the wait. The QPointer is then null, and there is no
    // state left to clear.
    if (page)
        clear(token);
}

} // namespace

// Starts one check of the company's Test room and lets it run on after returning. The token in
// page_ marks it as pending, locks the button and is removed when the check ends.
void TryDrawer::askCompanyTest()
{
    const TryRules r = rules();
    if (r.trialActive() || r.activity() || page_.companyTestRequest)
        return;
    const QUuid token = QUuid::createUuid();
    // The token is set before the start because a QCoro task runs at once up to its first real
    // wait. A check that ended immediately would otherwise clear nothing, and the token set
    // afterwards would lock the button for good.
    page_.companyTestRequest = token;
    companyTestCancel_.cancel();
    companyTestCancel_ = CancelToken();
    const QPointer<TryDrawer> self(this);
    runCompanyTest(self, &store_, id_, companyTestCancel_, token, [self](QUuid done) {
        // After a change of company a new check may be pending while the old one is still ending.
        // The old token then no longer matches, and the new request is left alone.
        if (self && self->page_.companyTestRequest == done) {
            self->page_.companyTestRequest.reset();
            self->refresh();
        }
    });
    // The pending request is part of the choices key, so this rebuilds the column with the button
    // disabled.
    refresh();
}
