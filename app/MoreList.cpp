/*
 * Turns the store's state into a menu of rows and carries out the row pressed. rows() works out
 * the wanted list from the store alone; refresh() compares it with the list shown, and rebuild()
 * swaps only the widgets that differ. The list shown and the widgets run in parallel, index for
 * index, which rebuild() and row() both rely on. A press goes through act(), which waits for it to
 * end and closes the menu, then to actOn(), which starts a store operation, sets a sheet or shows
 * a page. The appearance row is the exception and works through its own widget.
 */
#include "MoreList.h"

#include "AfterPress.h"
#include "AppearanceRow.h"
#include "DesktopOpener.h"
#include "Ink.h"
#include "InkLabel.h"
#include "LauncherViewState.h"
#include "LocalConnect.h"
#include "LookFont.h"
#include "PanelDivider.h"
#include "PanelRow.h"
#include "Said.h"
#include "Store.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int panelWidth = 220;
constexpr int inset = 5;
constexpr qreal moreRowHeight = 26;

using Kind = MoreRow::Kind;

MoreRow plain(Kind kind, const QString& title)
{
    return MoreRow{kind, title, std::nullopt};
}

// No row unless the store has an entry for the company and that entry is available. The second
// line is left out when the end time gives no text.
std::optional<MoreRow> wayBackRow(const Store& store, const Company& c)
{
    const WayBackState* back = store.wayBack.entry(c.id);
    if (!back || back->kind() != WayBackState::Kind::available)
        return std::nullopt;
    const QString title = back->published() ? QStringLiteral("Take back the last publish...")
                                            : QStringLiteral("Go back to ") + back->to() + QStringLiteral("...");
    std::optional<QString> detail;
    if (const std::optional<QString> until = Said::when(back->until()))
        detail = QStringLiteral("Possible until ") + *until;
    return MoreRow{Kind::wayBack, title, detail};
}

// Gives no title for a company that does not use the local device, or while a connect for it is
// under way. For a running company the title says that it stops first: a base of "Connect again"
// would become "Stop and connect again", with only the first letter lowered.
std::optional<QString> connectTitle(const Store& store, const Company& c, bool running)
{
    if (!c.usesLocalDevice() || store.connecting.contains(c.id))
        return std::nullopt;
    const QString* access = store.localAccess.entry(c.id);
    const std::optional<QString> base = LocalConnect::menuRow(access ? std::optional<QString>(*access) : std::nullopt);
    if (!base || base->isEmpty())
        return base;
    if (!running)
        return base;
    return QStringLiteral("Stop and ") + base->left(1).toLower() + base->mid(1);
}

QString appearanceTitle()
{
    return Ink::isDark() ? QStringLiteral("Light appearance") : QStringLiteral("Dark appearance");
}

// An operation of the store, started and left to run on its own: its outcome shows in the store.
template <typename T>
void detach(QCoro::Task<T> task)
{
    // Dropping a QCoro task does not cancel it: the coroutine has already started and goes on by
    // itself. The result is discarded, so callers cannot wait for the end here.
    Q_UNUSED(task);
}

} // namespace

std::vector<MoreRow> MoreList::rows(const Store& store)
{
    std::vector<MoreRow> out;
    // With no current company the list is the settings row alone.
    if (const Company* current = store.current()) {
        const Company& c = *current;
        const CompanyFacts facts = store.facts(c);
        const bool running = facts.isRunning();
        const std::set<QString>& missing = store.missing();

        // The divider belongs to this row and comes only with it, so the menu never opens with a
        // bare line.
        if (std::optional<MoreRow> back = wayBackRow(store, c)) {
            out.push_back(*back);
            out.push_back(plain(Kind::divider, {}));
        }
        if (facts.liveURL())
            out.push_back(plain(Kind::openLive, QStringLiteral("Open Live")));
        // While the app is still starting there is nothing to open yet, but Stop below is offered
        // all the same.
        if (running && facts.here() != HereState::starting)
            out.push_back(plain(Kind::openApp, QStringLiteral("Open App")));
        if (running)
            out.push_back(plain(Kind::stop, QStringLiteral("Stop")));
        if (std::optional<QString> title = connectTitle(store, c, running))
            out.push_back(plain(Kind::connect, *title));
        if (c.localPreview.value_or(false))
            out.push_back(plain(Kind::connectTestCopy, QStringLiteral("Connect the Test copy...")));
        // The set holds the names of what is absent, so a name found in it takes its row away.
        // Publishing also asks for something built here.
        if (!missing.count(QStringLiteral("get-live")))
            out.push_back(plain(Kind::getLive, QStringLiteral("Get Live's state...")));
        if (facts.builtHere() && !missing.count(QStringLiteral("publish-live")))
            out.push_back(plain(Kind::publish, QStringLiteral("Publish to Live...")));
        if (store.developerMode())
            if (const std::optional<VersionChoice> update = facts.update())
                out.push_back(plain(Kind::update, QStringLiteral("Update to ") + update->version + QStringLiteral("...")));
        out.push_back(plain(Kind::getHelp, QStringLiteral("Get help")));
        out.push_back(plain(Kind::supportFile, QStringLiteral("Show support file")));
        out.push_back(plain(Kind::showLog, QStringLiteral("Show log")));
        out.push_back(plain(Kind::appearance, appearanceTitle()));

        const bool canTry = store.canOpenTry(c.id);
        const bool sources = store.developerMode() && store.status() && store.status()->frame.has_value();
        const bool servers = !store.servers().empty();
        // The divider is added once for the three rows below, and only if at least one of them
        // follows.
        if (canTry || sources || servers) {
            out.push_back(plain(Kind::divider, {}));
            if (canTry)
                out.push_back(plain(Kind::tryChange, QStringLiteral("Try a change...")));
            if (sources)
                out.push_back(plain(Kind::sources, QStringLiteral("Quorvane sources...")));
            if (servers)
                out.push_back(plain(Kind::servers, QStringLiteral("Servers...")));
        }
    }
    out.push_back(plain(Kind::settings, QStringLiteral("Settings...")));
    return out;
}

QString MoreList::settingsKey()
{
    // The desktop's modifier in place of the Mac's command key.
    return QStringLiteral("Ctrl+,");
}

MoreList::MoreList(Store& store, LauncherViewState& view, std::function<void()> close, Show show,
                   std::function<void()> openSettings, QWidget* parent)
    : FloatingPanel(12, parent), store_(store), view_(view), close_(std::move(close)), show_(std::move(show)),
      openSettings_(std::move(openSettings))
{
    // The panel's own margins lie outside the 220 points of content, so they are added to the
    // fixed width. Margins of 10 on both sides, for example, would give 240.
    const QMargins reach = contentsMargins();
    setFixedWidth(panelWidth + reach.left() + reach.right());
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(inset, inset, inset, inset);
    column_->setSpacing(0);
    connect(&store_, &Store::changed, this, &MoreList::refresh);
    // The appearance row's title turns with the appearance.
    connect(Ink::signal(), &InkSignal::changed, this, &MoreList::refresh);
    refresh();
}

MoreList::~MoreList() = default;

void MoreList::refresh()
{
    std::vector<MoreRow> wanted = rows(store_);
    // Store changes are frequent and most leave the menu as it is, so an equal list ends here
    // without touching the widgets. The check for no widgets lets the first call through.
    if (wanted == shown_ && !widgets_.empty())
        return;
    // The old list is kept because rebuild() needs it to tell which row each old widget stood for.
    std::vector<MoreRow> before = std::move(shown_);
    shown_ = std::move(wanted);
    rebuild(before);
}

void MoreList::rebuild(const std::vector<MoreRow>& before)
{
    // Rows are kept by what they are: a row that stays keeps its widget, so a press in progress
    // on it (or the keyboard on it) is not lost when another row comes or goes.
    std::vector<QWidget*> old = std::move(widgets_);
    // Marks old widgets already given to a new row. Two dividers compare equal, and without the
    // marks both would get the same widget.
    std::vector<bool> taken(old.size(), false);
    widgets_.clear();
    for (const MoreRow& row : shown_) {
        QWidget* widget = nullptr;
        // Takes the first unused old row equal to the wanted one. Going from Stop, Get help,
        // Settings to Get help, Settings reuses widgets 1 and 2 and leaves 0 to be deleted. A row
        // whose title or detail changed is not equal and gets a new widget.
        for (std::size_t j = 0; j < before.size() && j < old.size(); ++j) {
            if (!taken[j] && before[j] == row) {
                taken[j] = true;
                widget = old[j];
                break;
            }
        }
        widgets_.push_back(widget ? widget : make(row));
    }
    for (std::size_t j = 0; j < old.size(); ++j)
        if (!taken[j])
            delete old[j];
    // The layout only appends, so all widgets are taken out and added again in the order of the
    // new list; a kept widget would otherwise stay ahead of a new one meant to go before it.
    // Taking a widget out does not delete it, and doing so for one not yet in the layout does
    // nothing.
    for (QWidget* widget : widgets_)
        column_->removeWidget(widget);
    for (QWidget* widget : widgets_)
        column_->addWidget(widget);
    adjustSize();
}

// Builds the widget for one row, as a child of this menu. Three kinds have a look of their own,
// the settings row shows its key at the trailing edge, and the rest are a title in a button.
QWidget* MoreList::make(const MoreRow& row)
{
    switch (row.kind) {
    case Kind::divider:
        return new PanelDivider(this);
    case Kind::appearance:
        // This row gets the closing callback itself, as its presses do not pass through act().
        return new AppearanceRow(close_, this);
    case Kind::wayBack: {
        auto* label = new QWidget;
        auto* lines = new QVBoxLayout(label);
        lines->setContentsMargins(0, 3, 0, 3);
        lines->setSpacing(2);
        lines->addWidget(new InkLabel(row.title, lookFont(13), Ink::primary, label));
        if (row.detail)
            lines->addWidget(new InkLabel(*row.detail, lookFont(11.5), Ink::secondary, label));
        auto* button = new PanelRow(label, moreRowHeight, this);
        // The label here is a widget of its own, so the button is told its name for screen
        // readers.
        button->setAccessibleName(row.title);
        connect(button, &QAbstractButton::clicked, this, [this] { act(Kind::wayBack); });
        return button;
    }
    case Kind::settings: {
        auto* label = new QWidget;
        auto* line = new QHBoxLayout(label);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        line->addWidget(new InkLabel(row.title, lookFont(13), Ink::primary, label));
        line->addStretch(1);
        line->addWidget(new InkLabel(settingsKey(), lookFont(13), Ink::tertiary, label));
        auto* button = new PanelRow(label, moreRowHeight, this);
        button->setAccessibleName(row.title);
        connect(button, &QAbstractButton::clicked, this, [this] { act(Kind::settings); });
        return button;
    }
    default: {
        auto* button = new PanelRow(row.title, moreRowHeight, this);
        button->setAccessibleName(row.title);
        // The kind is copied for the handler: the row is a reference into the list shown, which
        // the next refresh replaces.
        const Kind kind = row.kind;
        connect(button, &QAbstractButton::clicked, this, [this, kind] { act(kind); });
        return button;
    }
    }
}

void MoreList::act(Kind kind)
{
    // Closing takes the menu away: the row closes and acts once its press is over, with copies
    // of all it needs and nothing of the menu.
    const Company* current = store_.current();
    // The store is held by reference and has to outlive the delayed call. The view state may go
    // before it, so it is held by a QPointer. The company is the one current at the press, even if
    // the selection moves before the action runs.
    afterPress([&store = store_, view = QPointer<LauncherViewState>(&view_), show = show_,
                openSettings = openSettings_, close = close_, kind,
                company = current ? std::optional<Company>(*current) : std::nullopt] {
        if (close)
            close();
        // Settings comes before the check for a company because its row is there without one.
        if (kind == Kind::settings) {
            if (openSettings)
                openSettings();
            return;
        }
        if (company)
            actOn(store, view, show, kind, *company);
    });
}

// Runs after the menu has closed, so it works from its arguments alone. The state may have moved
// since the row was drawn, which is why the way back, the Live address, the update and the servers
// are looked up again; if one is gone, the press does nothing.
void MoreList::actOn(Store& store, QPointer<LauncherViewState> view, const Show& show, Kind kind, const Company& c)
{
    // Does nothing once the view state is gone.
    const auto setSheet = [&view](PageSheet sheet) {
        if (view)
            view->setSheet(std::move(sheet));
    };
    switch (kind) {
    case Kind::wayBack:
        if (const WayBackState* back = store.wayBack.entry(c.id); back && back->kind() == WayBackState::Kind::available)
            setSheet(PageSheet::wayBack(back->to(), back->published(), back->line()));
        break;
    case Kind::openLive:
        // The address is opened with the web schemes as the ones allowed.
        if (const std::optional<QUrl> url = store.facts(c).liveURL())
            DesktopOpener::current().open(*url, DesktopOpener::webSchemes());
        break;
    case Kind::openApp:
        store.open(c, QStringLiteral("app"));
        break;
    case Kind::stop:
        detach(store.stop(c));
        break;
    case Kind::connect:
        detach(store.connect(c, false));
        break;
    case Kind::connectTestCopy:
        setSheet(PageSheet::connectTestCopy());
        break;
    case Kind::getLive:
        setSheet(PageSheet::getLive());
        break;
    case Kind::publish:
        setSheet(PageSheet::publish());
        break;
    case Kind::update:
        if (const std::optional<VersionChoice> update = store.facts(c).update())
            setSheet(PageSheet::update(*update));
        break;
    case Kind::getHelp:
        detach(store.handToAgent(c));
        break;
    case Kind::supportFile:
        detach(store.showSupportFile(c));
        break;
    case Kind::showLog:
        if (show)
            show(WorkbenchPage::log(c.id));
        break;
    case Kind::tryChange:
        if (show)
            show(WorkbenchPage::tryChange(c.id));
        break;
    case Kind::sources:
        if (show)
            show(WorkbenchPage::sources());
        break;
    case Kind::servers:
        // The row opens the first server's page; the check for an empty list has to come before
        // front().
        if (show && !store.servers().empty())
            show(WorkbenchPage::server(store.servers().front().id));
        break;
    // These do not come here from a press: the appearance row acts by itself, a divider is no
    // button, and act() has already dealt with settings.
    case Kind::appearance:
    case Kind::divider:
    case Kind::settings:
        break;
    }
}

void MoreList::showEvent(QShowEvent* event)
{
    FloatingPanel::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored, and
    // is no new opening.
    if (event->spontaneous())
        return;
    // Each opening asks once whether Live can go back, so the first row can offer it.
    if (const Company* current = store_.current())
        detach(store_.loadWayBack(current->id));
}

// The rows in order as text, with a dash in place of each divider, whose own title is empty.
QStringList MoreList::titles() const
{
    QStringList out;
    for (const MoreRow& row : shown_)
        out << (row.kind == Kind::divider ? QStringLiteral("—") : row.title);
    return out;
}

// Finds the widget by its exact title, the first if two were alike, and gives null when no row has
// it. The index found in the list shown is valid for the widgets because rebuild() fills one for
// each row.
QWidget* MoreList::row(const QString& title) const
{
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i].kind != Kind::divider && shown_[i].title == title)
            return widgets_[i];
    return nullptr;
}
