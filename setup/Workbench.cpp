/*
 * Shows the page the store currently names beside a sidebar, or a hint when it names none. Each
 * change of the store leads to refresh(), which resolves the page against the listed companies and
 * servers and rebuilds the page widget only if that result differs from the one on show. The
 * choice of page thus lives in the store, and this view just follows it. The title bar is worked
 * out separately, after each refresh and whenever the page widget changes its own window title.
 */
#include "Workbench.h"

#include "FrameHome.h"
#include "Ink.h"
#include "LogCard.h"
#include "LookFont.h"
#include "Store.h"
#include "WorkbenchControls.h"
#include "WorkbenchPages.h"
#include "WorkbenchSidebar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int sidebarWidth = 220;
constexpr int titleBarHeight = 44;

// Gives null for an id that is not listed. The result points at an element of the list, not at a
// copy, so use it at once and do not hold it across a change of the store.
const ServerLine* listedServer(const Store& store, const QString& id)
{
    const std::vector<ServerLine>& servers = store.servers();
    const auto it = std::find_if(servers.begin(), servers.end(), [&](const ServerLine& s) { return s.id == id; });
    return it == servers.end() ? nullptr : &*it;
}

// The sidebar's ground, with a hairline along its trailing edge.
class Rail : public QWidget {
public:
    explicit Rail(QWidget* parent = nullptr) : QWidget(parent)
    {
        // QWidget::update has several overloads; the empty qOverload picks the one without
        // arguments.
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Ink::rail.color());
        // The line takes the last column inside the widget: at a width of 220 it is drawn at x
        // 219.
        p.fillRect(QRect(width() - 1, 0, 1, height()), Ink::blockLine.color());
    }
};

// The navigation title's bar, with a hairline under it.
class TitleBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), Ink::blockLine.color());
    }
};

} // namespace

Workbench::Workbench(Store& store, QWidget* parent)
    : QWidget(parent),
      store_(store),
      sidebar_(new WorkbenchSidebar(store)),
      sidebarColumn_(new Rail),
      title_(new InkText({}, lookFont(15, Weight::semibold), Ink::primary)),
      titleBar_(new TitleBar),
      hint_(new InkText(hintText, lookFont(13), Ink::secondary)),
      holder_(new QWidget),
      stack_(nullptr)
{
    // At the smallest width the sidebar's 220 leaves 660 for the detail.
    setMinimumSize(880, 600);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    sidebarColumn_->setFixedWidth(sidebarWidth);
    auto* side = new QVBoxLayout(sidebarColumn_);
    side->setContentsMargins(0, 10, 0, 10);
    side->addWidget(sidebar_);
    row->addWidget(sidebarColumn_);

    auto* detail = new QWidget;
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    titleBar_->setFixedHeight(titleBarHeight);
    auto* bar = new QHBoxLayout(titleBar_);
    // The bottom margin of 1 keeps the title off the row where the bar paints its hairline.
    bar->setContentsMargins(20, 0, 20, 1);
    title_->setElide(Qt::ElideRight);
    title_->setObjectName(QStringLiteral("navigationTitle"));
    bar->addWidget(title_);
    column->addWidget(titleBar_);

    stack_ = new QStackedLayout;
    hint_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(hint_);
    stack_->addWidget(holder_);
    auto* holderLayout = new QVBoxLayout(holder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(stack_, 1);
    row->addWidget(detail, 1);

    // The first refresh is called by hand, since the connection only brings later changes. It
    // needs the layouts above to exist already.
    connect(&store_, &Store::changed, this, [this] { refresh(); });
    refresh();
}

bool Workbench::showsHint() const
{
    return stack_->currentWidget() == hint_;
}

QString Workbench::navigationTitle() const
{
    // The whole title, even when the bar shows it elided.
    return title_->fullText();
}

// Pairs the store's page with whether its subject still exists. A page whose company or server has
// left the list keeps its value but has found false, which makes it differ from the same page when
// it was found, so refresh() acts on the loss.
Workbench::Shown Workbench::resolve() const
{
    Shown shown{store_.workbench(), false};
    if (!shown.page)
        return shown;
    // There is no default case: a kind without a case here would stay not found, and refresh()
    // would build no page for it.
    switch (shown.page->kind()) {
    case WorkbenchPage::Kind::tryChange:
    case WorkbenchPage::Kind::log:
        shown.found = store_.listedCompany(shown.page->id()) != nullptr;
        break;
    case WorkbenchPage::Kind::server:
        shown.found = listedServer(store_, shown.page->id()) != nullptr;
        break;
    case WorkbenchPage::Kind::sources:
    case WorkbenchPage::Kind::ownerPassword:
        shown.found = true;
        break;
    }
    return shown;
}

// Call only for a page that resolve() has found: the company and server lookups are dereferenced
// without a test for null.
QWidget* Workbench::makePage(const WorkbenchPage& page)
{
    switch (page.kind()) {
    case WorkbenchPage::Kind::tryChange: {
        const Company company = *store_.listedCompany(page.id());
        // The callback is handed to the drawer and checks that the store still exists before using
        // it. It only clears the store's page; the view itself changes through refresh().
        QPointer<Store> store(&store_);
        QWidget* drawer = WorkbenchPages::tryChange(
            store_, company,
            [store] {
                if (store)
                    store->workbench.update([](std::optional<WorkbenchPage>& page) { page.reset(); });
            },
            store_.tryRun(company.id));
        // The page keeps to 480 points in the middle of the detail.
        auto* frame = new QWidget;
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        drawer->setMaximumWidth(480);
        // Only the drawer has a stretch factor, so it grows first, up to its maximum, and the two
        // spacers share the rest. A detail 660 wide leaves 90 on each side.
        row->addStretch(0);
        row->addWidget(drawer, 1);
        row->addStretch(0);
        // showTitle() reads the title from the outermost widget, so the frame has to carry it, not
        // the drawer.
        frame->setWindowTitle(WorkbenchPages::tryChangeTitle);
        return frame;
    }
    case WorkbenchPage::Kind::log: {
        auto* frame = new QWidget;
        auto* box = new QVBoxLayout(frame);
        auto* card = new LogCard(store_, *store_.listedCompany(page.id()));
        // 20 points around the card's shape, which its shadow reaches past.
        const QMargins shadow = card->contentsMargins();
        // The card's own margins count towards the 20: a margin of 12 adds 8 here, and one of 24
        // adds 0 because a negative margin is cut off.
        box->setContentsMargins(std::max(0, 20 - shadow.left()), std::max(0, 20 - shadow.top()),
                                std::max(0, 20 - shadow.right()), std::max(0, 20 - shadow.bottom()));
        box->addWidget(card);
        return frame;
    }
    case WorkbenchPage::Kind::server:
        return WorkbenchPages::server(store_, *listedServer(store_, page.id()));
    case WorkbenchPage::Kind::sources:
        return new FrameHome(store_);
    case WorkbenchPage::Kind::ownerPassword:
        return WorkbenchPages::ownerPassword(store_);
    }
    return nullptr;
}

void Workbench::refresh()
{
    sidebar_->refresh();
    const Shown now = resolve();
    // An unchanged result keeps the page widget, and with it whatever state it holds, through
    // unrelated store changes. On the first call shown_ is empty, which counts as different.
    if (shown_ != now) {
        shown_ = now;
        delete page_;
        if (now.page && now.found) {
            page_ = makePage(*now.page);
            if (page_) {
                page_->installEventFilter(this);
                holder_->layout()->addWidget(page_);
            }
        }
        // A page that was not found still selects the holder, now empty; the hint is for no page
        // at all.
        stack_->setCurrentWidget(now.page ? holder_ : static_cast<QWidget*>(hint_));
    }
    showTitle();
}

void Workbench::showTitle()
{
    QString title;
    if (page_ && shown_ && shown_->page) {
        if (shown_->page->kind() == WorkbenchPage::Kind::log) {
            // Read from the store each time, so a renamed company gets its new title though the
            // log page is not rebuilt.
            const Company* company = store_.listedCompany(shown_->page->id());
            title = company ? QStringLiteral("Log of ") + company->name : QString();
        } else {
            title = page_->windowTitle();
        }
    }
    title_->setFullText(title);
    // Without a title the bar is hidden and its height goes to the content below.
    titleBar_->setVisible(!title.isEmpty());
}

bool Workbench::eventFilter(QObject* watched, QEvent* event)
{
    // A page may change its title after it was built, with no change of the store. The event is
    // only observed and goes on to the page.
    if (watched == page_ && event->type() == QEvent::WindowTitleChange)
        showTitle();
    return QWidget::eventFilter(watched, event);
}

void Workbench::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // This ground also shows behind the title bar, which paints nothing but its hairline.
    p.fillRect(rect(), Ink::window.color());
}
