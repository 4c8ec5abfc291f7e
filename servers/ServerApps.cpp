/*
 * Shows what runs behind one server's gate and carries out the actions asked for there. Showing
 * the page reads this computer's fingerprint and then loads the apps into the Store, whose changed
 * signal leads to update() and a rebuilt form. A button in a stack leads to ask() or pick(), both
 * of which end in run(); that works through the steps, then loads the apps again. While it does,
 * working_ disables the page and turns new requests away. Work that waits can outlast the page, so
 * it holds a QPointer and checks it before touching the page.
 */
#include "ServerApps.h"

#include "AppsGate.h"
#include "CommitPicker.h"
#include "FormControls.h"
#include "LookFont.h"
#include "OffThread.h"
#include "ProgressSpinner.h"
#include "StackSection.h"
#include "Store.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormControls;

struct ServerAppsTasks {
    // The page and the id are taken by value, as the coroutine goes on after the caller has
    // returned. The store is a reference and must outlive it.
    static QCoro::Task<> open(QPointer<ServerApps> page, Store& store, QString serverId)
    {
        // The fingerprint first: it starts ssh-keygen, off the main thread.
        const std::optional<QString> mine = co_await offThread([] { return AppsGate::fingerprint(); });
        // The page may be gone after the wait. The apps are loaded all the same, since the result
        // belongs to the store.
        if (page) {
            page->mine_ = mine;
            page->update();
        }
        co_await store.loadApps(serverId);
    }
};

ServerApps::ServerApps(Store& store, const ServerLine& server, const GateLine& gate, QWidget* parent)
    : QWidget(parent), store_(store), server_(server), gate_(gate)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    form_ = new GroupedForm(this);
    column->addWidget(form_);
    connect(&store_, &Store::changed, this, &ServerApps::update);
    // Builds the first content at once, before any signal; the fingerprint is not known yet.
    update();
}

void ServerApps::setServer(const ServerLine& server, const GateLine& gate)
{
    // Only stores the values: the form follows at the next update(). A run already under way keeps
    // the server it started with.
    server_ = server;
    gate_ = gate;
}

void ServerApps::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Started without waiting for it: the event returns at once, and each time the page is shown
    // the apps are read afresh.
    ServerAppsTasks::open(this, store_, server_.id);
}

void ServerApps::ask(const ServerAppsAsk& request)
{
    if (working_ || alert_)
        return;
    auto* box = new QMessageBox(QMessageBox::NoIcon, request.title, AppsWords::askMessage(request), QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* go = box->addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(go);
    box->setEscapeButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() does not block, so the answer arrives through this click after ask() has returned.
    // The request is therefore captured by value.
    connect(go, &QPushButton::clicked, this, [this, request] { run(request); });
    alert_ = box;
    box->open();
}

void ServerApps::pick(const AppStack& stack, bool back)
{
    if (working_ || picker_)
        return;
    QPointer<ServerApps> self(this);
    // The sheet's request goes straight to run(), without the question ask() would put.
    auto* sheet = new CommitPicker(stack, back, [self](const ServerAppsAsk& request) {
        if (self)
            self->run(request);
    }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    picker_ = sheet;
    sheet->open();
}

QCoro::Task<> ServerApps::run(ServerAppsAsk request)
{
    // Everything needed later is copied before the first wait. After it the page may be deleted,
    // or setServer() may have changed the server.
    QPointer<ServerApps> self(this);
    Store& store = store_;
    const QString serverId = server_.id;
    const QString host = server_.host;
    const QString user = gate_.user;
    working_ = true;
    update();
    // The steps run strictly in order, and the first failure ends the loop. If the second of three
    // fails, the third is not started, but the apps are still loaded again because the first may
    // have changed them.
    for (const AppsGate::Step& step : request.steps) {
        std::optional<QString> failure;
        try {
            co_await AppsGate::run(step, request.stack.slug, host, user);
        } catch (const UserError& error) {
            failure = error.userText();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (failure) {
            // The message goes to the store, so it is kept even when the page is gone.
            store.message = failure;
            break;
        }
    }
    co_await store.loadApps(serverId);
    if (self) {
        self->working_ = false;
        self->update();
    }
}

// Has the name of QWidget::update() but rebuilds the form when its content differs, instead of
// asking for a repaint.
void ServerApps::update()
{
    const AppsView* reading = store_.serverApps.entry(server_.id);
    const std::optional<AppsView> view = reading ? std::optional<AppsView>(*reading) : std::nullopt;
    const QString* failed = store_.appsProblem.entry(server_.id);
    const std::optional<QString> problem = failed ? std::optional<QString>(*failed) : std::nullopt;
    // Comes before the early return, because working_ is not among the values compared there.
    setEnabled(!working_);
    // Leaves the widgets alone when nothing shown has changed. Without built_ the very first call,
    // with all values still empty, would return here and leave the form blank.
    if (built_ && shownView_ == view && shownProblem_ == problem && shownMine_ == mine_)
        return;
    built_ = true;
    shownView_ = view;
    shownProblem_ = problem;
    shownMine_ = mine_;

    form_->clear();
    // A reading wins over a problem: when a later load fails, the last known stacks stay, and the
    // problem row appears only if there are none.
    if (view) {
        if (const std::optional<AppsWords::Label> notice = AppsWords::notice(*view, mine_))
            form_->addSection(new NoticeSection(*notice));
        QPointer<ServerApps> self(this);
        const AppsView shown = *view;
        const std::optional<QString> mine = mine_;
        for (const AppStack& stack : view->stacks) {
            // The callbacks outlive this call, so they hold copies of the view, fingerprint and
            // stack, and a QPointer to the page.
            form_->addSection(new StackSection(
                stack, [shown, mine](const QString& verb) { return AppsGate::may(verb, shown, mine); },
                [self](const ServerAppsAsk& request) {
                    if (self)
                        self->ask(request);
                },
                [self, stack](bool back) {
                    if (self)
                        self->pick(stack, back);
                }));
        }
        if (!view->history.empty())
            form_->addSection(new HistorySection(view->history));
    } else if (problem) {
        auto* section = new FormSection;
        section->setObjectName(QStringLiteral("problem"));
        section->addRow(label(QStringLiteral("exclamationmark.triangle.fill"), *problem, SystemInk::orange));
        form_->addSection(section);
    } else {
        auto* section = new FormSection;
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ProgressSpinner(14, row));
        layout->addWidget(text(QStringLiteral("Asking the gate…"), lookFont(13), Ink::secondary, false, row), 1);
        section->addRow(row);
        form_->addSection(section);
    }
    // A section without rows keeps its box hidden, so just the text shows. It is added last, below
    // whichever content was chosen.
    auto* footer = new FormSection;
    footer->setFooter(text(QStringLiteral("Reading uses a key that can only look. Deploy, Back, Hold and Resume ask for Touch ID. "
                                          "GitHub’s key only moves forward: going back is yours alone."),
                           lookFont(11), Ink::secondary));
    form_->addSection(footer);
}
