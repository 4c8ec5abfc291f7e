/*
 * Leads the user through five steps, numbered 0 to 4 in `step_`, from the welcome to the opened
 * studio. Methods change the state, such as `step_`, `folder_`, `progress_`, `failed_` and
 * `working_`, and then call `render`, which derives from it what is visible, enabled and titled.
 * The slow work runs in static coroutines that call the engine or the store. They hold the view
 * through a QPointer and have to test it after a wait before touching it, because the window can
 * be closed meanwhile.
 */
#include "SetupView.h"

#include "Capsule6.h"
#include "Engine.h"
#include "FailureText.h"
#include "HelpLogRecords.h"
#include "Ink.h"
#include "LookFont.h"
#include "SetupChecks.h"
#include "TextLink.h"
#include "ProgressSpinner.h"
#include "SetupText.h"
#include "Store.h"
#include "Symbols.h"
#include "SymbolView.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

namespace {

constexpr int sidebarWidth = 210;
constexpr int sidebarRowHeight = 30;

const QString gettingRow = QStringLiteral("Getting the company from GitHub");
const QString preparingRow = QStringLiteral("Preparing the company folder");

struct StepText {
    QString title;
    QString subtitle;
};

const StepText& stepText(int step)
{
    static const StepText texts[] = {
        {QStringLiteral("Welcome to Quorvane"),
         QStringLiteral("Quorvane runs your company’s app and studio on this Mac, and lets Claude help you build them. "
                        "Setup takes about ten minutes.")},
        {QStringLiteral("Which company?"),
         QStringLiteral("Paste the address from your invitation. GitHub asks you to sign in once.")},
        {QStringLiteral("Check this Mac"),
         QStringLiteral("Quorvane needs a few things. Apple and Anthropic install their parts in their own windows.")},
        {QStringLiteral("Getting your company"),
         QStringLiteral("This takes a few minutes. You can leave this window open and do something else.")},
        {QStringLiteral("Company folder prepared"), QStringLiteral("Quorvane stays in the menu bar.")},
    };
    // A step outside the table is clamped to its ends: -1 reads the first text and 7 the last.
    return texts[std::clamp(step, 0, 4)];
}

// The steps down the side: a marker and the name of each, the current one highlighted.
class Sidebar : public QWidget {
public:
    Sidebar()
    {
        setFixedWidth(sidebarWidth);
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

    void setStep(int step)
    {
        if (step == step_)
            return;
        step_ = step;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Ink::primary.withOpacity(0.035).color());
        const QStringList& names = SetupView::steps();
        for (int i = 0; i < names.size(); ++i) {
            // Rows start 48 points down and are 30 high, so row 2 spans 108 to 138 and its marker
            // 115 to 131. In the 210 wide sidebar a row runs from 10 to 200.
            const QRectF row(10, 48 + i * sidebarRowHeight, width() - 20, sidebarRowHeight);
            const bool current = i == step_;
            if (current) {
                p.setPen(Qt::NoPen);
                p.setBrush(Ink::primary.withOpacity(0.06).color());
                p.drawRoundedRect(row, 7, 7);
            }
            const QRectF marker(row.left() + 10, row.center().y() - 8, 16, 16);
            // With step 2 current, rows 0 and 1 get a filled marker with a check, row 2 the accent
            // colour and rows 3 and 4 an outline.
            if (i < step_) {
                p.setPen(Qt::NoPen);
                p.setBrush(Ink::secondary.color());
                p.drawEllipse(marker);
                Symbols::paint(p, marker, QStringLiteral("checkmark"), 8, QFont::Bold, Qt::white);
            } else if (current) {
                p.setPen(Qt::NoPen);
                p.setBrush(SystemInk::accent.color());
                p.drawEllipse(marker);
            } else {
                p.setPen(QPen(Ink::secondary.withOpacity(0.5).color(), 1.5));
                p.setBrush(Qt::NoBrush);
                // The outline is drawn half on each side of its path, so the path is moved in by
                // half the pen's 1.5 points to keep the marker within its 16.
                p.drawEllipse(marker.adjusted(0.75, 0.75, -0.75, -0.75));
            }
            p.setFont(lookFont(13, current ? Weight::semibold : Weight::regular));
            p.setPen(i > step_ ? Ink::secondary.color() : Ink::primary.color());
            // The name starts 10 points after the marker and ends 10 before the row's edge: from
            // 46 to 190, 144 wide.
            const QRectF name(marker.right() + 10, row.top(), row.right() - marker.right() - 20, row.height());
            p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, names[i]);
        }
    }

private:
    // No step yet, so that the first `setStep`, even with 0, counts as a change and repaints.
    int step_ = -1;
};

// A holder that puts `space` points above the widget it holds and `indent` before it.
QWidget* spaced(QWidget* inner, int space, int indent)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    // The space can come in negative, as the checks' card passes 22 less the reach of its shadow,
    // and a layout margin must not be below zero.
    column->setContentsMargins(indent, std::max(0, space), 0, 0);
    column->setSpacing(0);
    column->addWidget(inner, 0, Qt::AlignLeft);
    return holder;
}

std::optional<QString> defaultFolderChooser(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setDirectory(QDir::homePath());
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Use This Folder"));
    // Cancelling the dialog and accepting it without a selection both count as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

const QStringList& SetupView::steps()
{
    // The position in this list is the step number used in `step_`, the sidebar and `stepText`, so
    // a new step has to be entered in all of them and in the numbers `next` and `render` compare
    // with.
    static const QStringList names{QStringLiteral("Welcome"), QStringLiteral("Your Company"), QStringLiteral("This Mac"),
                                   QStringLiteral("Get Company"), QStringLiteral("Ready")};
    return names;
}

SetupView::SetupView(Store& store, QWidget* parent)
    : QWidget(parent), store_(store), chooseFolder_(defaultFolderChooser), sidebar_(new Sidebar),
      symbol_(new SymbolView(QStringLiteral("square.grid.2x2.fill"), 44, Weight::regular, SystemInk::accent)),
      title_(new SetupText(QString(), 24, Weight::semibold, Ink::primary)),
      subtitle_(new SetupText(QString(), 13, Weight::regular, Ink::secondary)),
      companyBody_(new QWidget), addressField_(new QLineEdit),
      folderLink_(new TextLink(QStringLiteral("Use a Folder on This Mac…"), 12)),
      folderLine_(new SetupText(QString(), 12, Weight::regular, Ink::secondary)),
      checksView_(new SetupChecks([self = QPointer<SetupView>(this)] {
          // The checks' card hands this callback on to a Node installation that can end after the
          // view is gone, so the guarded pointer is tested first.
          if (self)
              self->recheck();
      })),
      progressView_(new ProgressList), failedText_(new SetupText(QString(), 12, Weight::regular, Ink::red)),
      logLink_(new TextLink(QStringLiteral("Show Installation Log"), 12)), logBox_(new QPlainTextEdit),
      back_(new Capsule6(QStringLiteral("Go Back"))), spinner_(new ProgressSpinner(16)),
      main_(new Capsule6(QStringLiteral("Continue"), Capsule6::Kind::solid())),
      done_(new Capsule6(QStringLiteral("Done")))
{
    setObjectName(QStringLiteral("setup"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(sidebar_);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    root->addLayout(right, 1);

    // The checks' card lies further out by its shadow; everything else is indented by as much.
    const int reach = SetupChecks::cardReach().left();
    auto* content = new QVBoxLayout;
    // With a shadow reaching 12 points, the content starts at 28: the card's shape lands at 28 +
    // 12 = 40, and the other parts get there through their own indent of 12.
    content->setContentsMargins(40 - reach, 40, 40, 0);
    content->setSpacing(0);
    right->addLayout(content, 1);

    content->addWidget(spaced(symbol_, 0, reach));
    content->addWidget(spaced(title_, 18, reach));
    subtitle_->setWordWrap(true);
    // 760 less the sidebar's 210 and the two side margins of 40 leaves 470. The failure line below
    // uses the same width, so both wrap at the same edge.
    subtitle_->setFixedWidth(760 - sidebarWidth - 80);
    content->addWidget(spaced(subtitle_, 6, reach));

    // The company step.
    auto* company = new QVBoxLayout(companyBody_);
    company->setContentsMargins(0, 0, 0, 0);
    company->setSpacing(8);
    company->addWidget(new SetupText(QStringLiteral("Company address"), 12, Weight::medium, Ink::primary));
    addressField_->setFixedWidth(420);
    addressField_->setFont(lookFont(13));
    addressField_->setPlaceholderText(QStringLiteral("https://github.com/your-team/your-company"));
    addressField_->setAccessibleName(QStringLiteral("Company address"));
    company->addWidget(addressField_);
    company->addSpacing(4);
    company->addWidget(folderLink_, 0, Qt::AlignLeft);
    folderLine_->setWordWrap(true);
    folderLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    company->addWidget(folderLine_);
    content->addWidget(spaced(companyBody_, 22, reach));
    // `spaced` has put the body into a holder, which is now its parent. The holder is what
    // `render` shows and hides, so that the space above the body goes with it.
    companyBody_->parentWidget()->setObjectName(QStringLiteral("companyBody"));

    // The shadow already takes up part of the gap above the card, so its reach is taken off the 22
    // points.
    checksBody_ = spaced(checksView_, 22 - SetupChecks::cardReach().top(), 0);
    content->addWidget(checksBody_);
    progressBody_ = spaced(progressView_, 22, reach);
    content->addWidget(progressBody_);

    failedText_->setWordWrap(true);
    failedText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failedText_->setFixedWidth(760 - sidebarWidth - 80);
    failedBox_ = spaced(failedText_, 12, reach);
    content->addWidget(failedBox_);
    logLinkBox_ = spaced(logLink_, 6, reach - 3);
    content->addWidget(logLinkBox_);
    logBox_->setReadOnly(true);
    logBox_->setFixedSize(440, 90);
    logBox_->setFont(lookMonoFont(11));
    logBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    logBoxHolder_ = spaced(logBox_, 8, reach);
    content->addWidget(logBoxHolder_);
    content->addStretch(1);

    auto* footer = new QWidget;
    footer->setFixedHeight(64);
    auto* buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(22, 0, 22, 0);
    buttons->setSpacing(10);
    buttons->addWidget(back_);
    buttons->addStretch(1);
    buttons->addWidget(spinner_);
    buttons->addWidget(main_);
    buttons->addWidget(done_);
    right->addWidget(footer);

    // Typing changes no other state, but the main button of this step depends on whether the
    // address is empty.
    connect(addressField_, &QLineEdit::textChanged, this, [this] { render(); });
    connect(folderLink_, &QAbstractButton::clicked, this, [this] { chooseFolder(); });
    connect(logLink_, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<QStringList> words = logWords())
            readLog(this, *words);
    });
    connect(back_, &QAbstractButton::clicked, this, [this] { goBack(); });
    connect(main_, &QAbstractButton::clicked, this, [this] { next(); });
    connect(done_, &QAbstractButton::clicked, this, [this] { dismiss(); });
    // The ready step's buttons follow the current company.
    connect(&store_, &Store::changed, this, [this] { render(); });
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    // Return belongs to the default button wherever the focus is in the window, also nowhere.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { pressDefault(); });
    }
    // Until this first call all bodies, buttons and the spinner would be visible together and the
    // title empty.
    render();
}

QString SetupView::address() const
{
    return addressField_->text();
}

QString SetupView::title() const
{
    return stepText(step_).title;
}

QString SetupView::subtitle() const
{
    // On the last step the engine's own next action, when it gave one, takes the place of the
    // standing subtitle.
    if (step_ == 4 && companySetup_ && companySetup_->next)
        return companySetup_->next->detail;
    return stepText(step_).subtitle;
}

QAbstractButton* SetupView::mainButton() const
{
    return main_;
}

QAbstractButton* SetupView::backButton() const
{
    return back_;
}

QAbstractButton* SetupView::doneButton() const
{
    return done_;
}

QAbstractButton* SetupView::logButton() const
{
    return logLink_;
}

QAbstractButton* SetupView::folderButton() const
{
    return folderLink_;
}

QWidget* SetupView::failedLine() const
{
    return failedText_;
}

// Sets how long `openStudio` waits for a company to come up: 3 rounds with a pause of 500 ms give
// 1.5 seconds besides the time of the refreshes. With 0 rounds nothing is polled and the window
// closes after the start.
void SetupView::setStudioWait(int rounds, std::chrono::milliseconds pause)
{
    studioRounds_ = rounds;
    studioPause_ = pause;
}

// Does the main button's work for the current step. The old failure is dropped first, so a second
// try does not run under its message. On step 3 the button is enabled only when no work is
// running, which makes a press there a retry.
void SetupView::next()
{
    failed_.reset();
    switch (step_) {
    case 0:
        step_ = 1;
        break;
    case 1:
        step_ = 2;
        recheck();
        break;
    case 2:
        step_ = 3;
        // The coroutine runs up to its first real wait before it returns, so `working_` is already
        // set when `render` below disables the button, and a second press cannot start the work
        // twice.
        getCompany(this, &store_);
        break;
    case 3:
        getCompany(this, &store_);
        break;
    default:
        openStudio(this, &store_, studioRounds_, studioPause_);
        break;
    }
    render();
}

void SetupView::goBack()
{
    // Only the steps before the work has begun can be left backwards. The address, the folder and
    // the checks are kept for the way forward.
    if (step_ != 1 && step_ != 2)
        return;
    failed_.reset();
    step_ -= 1;
    render();
}

void SetupView::recheck()
{
    // Each read gets a number of its own. If read 1 answers after read 2 was started, its 1 no
    // longer matches `checksToken_` and its answer is dropped.
    readChecks(this, ++checksToken_);
}

void SetupView::chooseFolder()
{
    const std::optional<QString> chosen = chooseFolder_ ? chooseFolder_(this) : std::nullopt;
    if (!chosen)
        return;
    // The folder is set before the address is cleared, because clearing signals a change and
    // renders at once; the other way round the main button would be disabled for that moment. An
    // address that was already empty sends no signal, hence the `render` below.
    folder_ = *chosen;
    addressField_->clear();
    render();
}

QCoro::Task<> SetupView::readChecks(QPointer<SetupView> view, int token)
{
    std::vector<SetupCheck> checks;
    try {
        const QStringList words{QStringLiteral("setup")};
        std::optional<std::vector<SetupCheck>> answer = co_await Engine::call<std::optional<std::vector<SetupCheck>>>(words);
        // An answer without a value leaves the list empty, which the card shows as waiting.
        if (answer)
            checks = std::move(*answer);
    } catch (const std::exception&) {
        // A failed read shows as no checks: the card waits for "Check Again".
        checks.clear();
    }
    // Only the newest read is shown.
    if (!view || token != view->checksToken_)
        co_return;
    view->checks_ = std::move(checks);
    view->render();
}

// Ends the work with a failure: rows still running get the red cross, rows with a result keep it.
// Clearing `working_` enables the main button again, now titled "Try Again".
void SetupView::failRunning(const QString& sentence)
{
    for (ProgressRow& row : progress_) {
        if (!row.state)
            row.state = false;
    }
    failed_ = sentence;
    working_ = false;
    render();
}

// Gets and prepares the company in up to two engine calls. Without a folder the address is cloned
// first; with one, chosen or left by an earlier try, the work goes straight to the preparation.
// Failures end in `failRunning`, success moves on to step 4, and a result that is not prepared
// stays on step 3 with its reason.
QCoro::Task<> SetupView::getCompany(QPointer<SetupView> view, QPointer<Store> store)
{
    if (!view)
        co_return;
    view->working_ = true;
    // The log and the result of an earlier try are dropped, or its log and log link could appear
    // beside a new failure they do not belong to.
    view->setupLog_.reset();
    view->companySetup_.reset();
    QString folder;
    if (view->folder_) {
        folder = *view->folder_;
        view->progress_ = {{preparingRow, std::nullopt}};
        view->render();
    } else {
        view->progress_ = {{gettingRow, std::nullopt}};
        view->render();
        std::optional<QString> failure;
        ClonedFolder cloned;
        try {
            // The address goes as it was typed, one word of its own.
            const QStringList words{QStringLiteral("clone"), view->address()};
            cloned = co_await Engine::call<ClonedFolder>(words);
        } catch (const std::exception& e) {
            // Only the text leaves the handler; it is shown further down, once the view is known
            // to be still there.
            failure = failureText(e);
        }
        if (!view)
            co_return;
        if (failure) {
            view->failRunning(*failure);
            co_return;
        }
        // Kept, so a second try prepares this folder again rather than cloning anew.
        view->folder_ = cloned.dir;
        folder = cloned.dir;
        view->progress_ = {{preparingRow, std::nullopt}};
        view->render();
    }

    std::optional<QString> failure;
    CompanySetupResult result;
    try {
        const QStringList words{QStringLiteral("setup"), QStringLiteral("--folder"), folder, QStringLiteral("--resume")};
        result = co_await Engine::call<CompanySetupResult>(words);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!view)
        co_return;
    if (failure) {
        view->failRunning(*failure);
        co_return;
    }

    view->companySetup_ = result;
    std::vector<ProgressRow> rows;
    // At most the first three steps are shown, and any state other than "done" becomes a red
    // cross. Four steps, of which the first two are done, give two checks and one cross.
    for (std::size_t i = 0; i < result.steps.size() && i < 3; ++i)
        rows.push_back({result.steps[i].label, result.steps[i].state == QLatin1String("done")});
    view->progress_ = std::move(rows);
    view->render();

    if (store) {
        // The view still counts as working during this refresh, so the main button stays disabled.
        // The store is tested again afterwards, and the company is selected only if the fresh list
        // has it.
        co_await store->refresh(false);
        if (store && store->listedCompany(result.company))
            store->selected = result.company;
    }
    if (!view)
        co_return;
    // When more is needed the step stays at 3 and the result is kept, so that `logWords` can offer
    // the log. The folder is kept too, and "Try Again" does not clone again.
    if (result.prepared)
        view->step_ = 4;
    else
        view->failed_ = result.next ? result.next->detail : QStringLiteral("Preparation needs another step.");
    view->working_ = false;
    view->render();
}

// Starts the current company and polls the store until it is up, then opens the studio and closes
// the window. If the rounds run out, only a company in the problem state keeps the window open;
// one that is still starting lets it close.
QCoro::Task<> SetupView::openStudio(QPointer<SetupView> view, QPointer<Store> store, int rounds,
                                    std::chrono::milliseconds pause)
{
    if (!store || !store->current())
        co_return;
    // Copied, because the pointer belongs to the store and the refreshes below can change what it
    // points to.
    const Company started = *store->current();
    co_await store->start(started, false);
    std::optional<Company> last;
    for (int round = 0; round < rounds; ++round) {
        if (!store)
            co_return;
        co_await store->refresh(false);
        if (!store)
            co_return;
        if (const Company* now = store->listedCompany(started.id)) {
            last = *now;
            // A company in the external state counts as up just like a running one.
            if (now->state == CompanyState::running || now->state == CompanyState::external) {
                store->open(*now, QStringLiteral("studio"));
                if (view)
                    view->dismiss();
                co_return;
            }
        } else {
            // A company that has left the list must not be judged by the state it had in an
            // earlier round.
            last.reset();
        }
        co_await QCoro::sleepFor(pause);
    }
    if (!view)
        co_return;
    // A company whose start ended in a problem says so, and the window stays for another try;
    // closing it would pass a failed start off as done.
    if (last && last->state == CompanyState::problem) {
        // An empty problem text would leave a failure line with nothing in it, so it is treated
        // like a missing one.
        view->failed_ = last->problem && !last->problem->isEmpty()
            ? *last->problem
            : last->name + QStringLiteral(" did not start. Try again or get help.");
        view->render();
        co_return;
    }
    view->dismiss();
}

// Fetches the log into `setupLog_`, which makes `render` show the box. A failure to read it is
// shown in the same box in place of the log. The words are taken by value, since the click
// handler's own list is gone before the engine answers.
QCoro::Task<> SetupView::readLog(QPointer<SetupView> view, QStringList words)
{
    QString text;
    try {
        LogLines log = co_await Engine::call<LogLines>(words);
        QStringList lines;
        for (const QString& line : log.lines)
            lines << line;
        text = lines.join(QLatin1Char('\n'));
    } catch (const std::exception& e) {
        text = failureText(e);
    }
    if (!view)
        co_return;
    view->setupLog_ = text;
    view->render();
}

// The engine words that print the log of a failed preparation, or nothing, which hides the log
// link. They come from the result's next action, and only if that is a command whose first word is
// "log": the arguments "log", "x" are returned unchanged, while "setup", "x" give nothing.
std::optional<QStringList> SetupView::logWords() const
{
    if (!failed_ || !companySetup_ || !companySetup_->next || !companySetup_->next->action)
        return std::nullopt;
    const CompanySetupAction& action = *companySetup_->next->action;
    if (action.surface != QLatin1String("command") || !action.args || action.args->empty()
        || action.args->front() != QLatin1String("log"))
        return std::nullopt;
    QStringList words;
    for (const QString& word : *action.args)
        words << word;
    return words;
}

// Whether the last step offers "Done" alone, without "Open Studio": when the result says the
// company is not ready locally, or when the current company still waits for its data.
bool SetupView::onlyDone() const
{
    if (step_ != 4)
        return false;
    if (companySetup_ && !companySetup_->localReady)
        return true;
    const Company* current = store_.current();
    return current && current->waitsForCompanyData();
}

void SetupView::dismiss()
{
    emit dismissed();
    window()->close();
}

// Brings all widgets in line with the state. It changes none of the state itself, so it can be
// called at any time and repeatedly, and code that changes the state has to call it afterwards.
void SetupView::render()
{
    static_cast<Sidebar*>(sidebar_)->setStep(step_);
    symbol_->setName(step_ == 4 ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("square.grid.2x2.fill"));
    symbol_->setColor(step_ == 4 ? SystemInk::green : SystemInk::accent);
    title_->setText(title());
    subtitle_->setText(subtitle());

    companyBody_->parentWidget()->setVisible(step_ == 1);
    folderLine_->setVisible(folder_.has_value());
    if (folder_)
        folderLine_->setText(QStringLiteral("Folder: ") + *folder_);
    checksBody_->setVisible(step_ == 2);
    checksView_->setChecks(checks_);
    progressBody_->setVisible(step_ == 3);
    progressView_->setRows(progress_);

    failedBox_->setVisible(failed_.has_value());
    failedText_->setText(failed_.value_or(QString()));
    logLinkBox_->setVisible(logWords().has_value());
    logBoxHolder_->setVisible(setupLog_.has_value());
    // Setting the text again would reset the scroll position and the selection, and `render` also
    // runs on each change of the store while the user may be reading.
    if (setupLog_ && logBox_->toPlainText() != *setupLog_)
        logBox_->setPlainText(*setupLog_);

    back_->setVisible(step_ == 1 || step_ == 2);
    spinner_->setVisible(working_);
    const bool justDone = onlyDone();
    main_->setVisible(!justDone);
    QString mainTitle = QStringLiteral("Continue");
    if (step_ == 4)
        mainTitle = QStringLiteral("Open Studio");
    else if (step_ == 3)
        mainTitle = failed_ ? QStringLiteral("Try Again") : QStringLiteral("Working…");
    if (main_->text() != mainTitle) {
        main_->setText(mainTitle);
        // The new title can need another width, so the footer's layout is told to measure the
        // button again.
        main_->updateGeometry();
    }
    // On the company step either source is enough: an empty address disables the button only while
    // no folder is chosen.
    main_->setEnabled(!working_ && !(step_ == 1 && address().isEmpty() && !folder_));
    done_->setVisible(step_ == 4);
    // "Done" takes the solid look of the main button where it stands alone, and the quiet one
    // beside "Open Studio".
    done_->setKind(justDone ? Capsule6::Kind::solid() : Capsule6::Kind::quiet());
    update();
}

void SetupView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Ink::window.color());
}

// Return and Enter arrive here through window shortcuts, whatever has the focus.
void SetupView::pressDefault()
{
    // A link reached with Tab is followed; otherwise "Done" where it stands alone, else the main
    // button.
    if (auto* link = qobject_cast<TextLink*>(focusWidget()); link && link->isVisible() && link->isEnabled()) {
        link->click();
        return;
    }
    QAbstractButton* button = onlyDone() ? static_cast<QAbstractButton*>(done_) : main_;
    // `click()` does nothing on a disabled button but does work on a hidden one, so visibility has
    // to be tested here.
    if (button->isVisible() && button->isEnabled())
        button->click();
}
