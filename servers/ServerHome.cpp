/*
 * Shows one server as a toolbar over a stack of two faces, the Overview and the Apps page.
 * Requests to the store run as coroutines that hand nothing back to the page. Instead
 * Store::changed runs update(), which looks the server up again by its id, sets the toolbar and
 * fills the face that page_ selects. The Overview form lives as long as the page and is refilled
 * only when its records differ, while the Apps face exists only while it is the chosen one.
 */
#include "ServerHome.h"

#include "FormControls.h"
#include "LookFont.h"
#include "MasterKeySheet.h"
#include "OverviewSections.h"
#include "ProgressSpinner.h"
#include "ServerApps.h"
#include "ServerWords.h"
#include "Store.h"
#include "SymbolView.h"
#include "Symbols.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using namespace FormControls;

// The id is taken by value so that the coroutine's frame keeps its own copy over each suspension.
// The callers drop the returned task at once and the work goes on without it, so the page and its
// serverId_ may be gone before the second request starts. The store is held by reference and must
// outlive the task.
QCoro::Task<> loadPage(Store& store, QString serverId)
{
    co_await store.loadServer(serverId);
    // Starts only once the details request has ended, so the two reads run one after the other.
    co_await store.loadNow(serverId);
}

QCoro::Task<> survey(Store& store, QString serverId)
{
    co_await store.surveyServer(serverId);
}

QCoro::Task<> refreshApps(Store& store, QString serverId)
{
    co_await store.loadApps(serverId);
}
} // namespace

// size_ must be set before the body runs, because sizeHint() works out the fixed size from it.
ServerMark::ServerMark(qreal size, QWidget* parent) : QWidget(parent), size_(size)
{
    setFixedSize(sizeHint());
}

QSize ServerMark::sizeHint() const
{
    // Rounds up so that a fractional tile is not cut off at the edge: a size of 22.5 gets a widget
    // of 23 by 23.
    const int side = qCeil(size_);
    return {side, side};
}

void ServerMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Draws at the exact size_ and not at the rounded widget size, so the proportions below hold
    // for fractions too. A size of 52 gives a corner radius of 13.52 and a symbol size of 21.84.
    const QRectF tile(0, 0, size_, size_);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, QColor::fromRgbF(0.3f, 0.3f, 0.3f));
    fill.setColorAt(1, QColor::fromRgbF(0.11f, 0.11f, 0.11f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = 0.26 * size_;
    painter.drawRoundedRect(tile, radius, radius);
    const qreal symbol = 0.42 * size_;
    const qreal side = Symbols::side(symbol);
    // Symbols::side() gives the side of the square that the symbol needs, and half of what is left
    // over on each axis centres it in the tile.
    Symbols::paint(painter, QRectF((size_ - side) / 2, (size_ - side) / 2, side, side), QStringLiteral("server.rack"), symbol,
                   QFont::DemiBold, Qt::white);
}

// The header is built once from the values passed in and does not follow the store.
// buildOverview() makes a new one when the line or the survey changes.
ServerHero::ServerHero(const ServerLine& server, const std::optional<ServerSurvey>& survey, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(14);
    row->addWidget(new ServerMark(52, this), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    QLabel* name = text(server.name, lookFont(20, Weight::semibold), Ink::primary, true, this);
    name->setObjectName(QStringLiteral("name"));
    lines->addWidget(name);
    QLabel* subline = text(ServerWords::subline(server, survey), lookFont(12.5), Ink::secondary, true, this);
    subline->setObjectName(QStringLiteral("subline"));
    // Caps the label at two lines and 2 pixels: a line spacing of 16 gives 34.
    // ServerWords::subline() breaks the line before the survey's time, so a surveyed server uses
    // both lines.
    subline->setMaximumHeight(subline->fontMetrics().lineSpacing() * 2 + 2);
    lines->addWidget(subline);
    row->addLayout(lines, 1);
    if (survey) {
        // The symbol is chosen by the same needsWork() count that badge() and badgeTint() use, so
        // symbol, words and colour agree. Without a survey there is no badge.
        const bool good = survey->needsWork() == 0;
        QWidget* badge = label(good ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("exclamationmark.triangle.fill"),
                               ServerWords::badge(*survey), tintInk(ServerWords::badgeTint(*survey)), 12.5, Weight::semibold, this);
        badge->setObjectName(QStringLiteral("badge"));
        row->addWidget(badge, 0, Qt::AlignVCenter);
    }
}

// Creates the toolbar and the Overview form once; later changes only show, hide or relabel them.
// The closing update() must stay last, since it uses each of these widgets without a null check.
ServerHome::ServerHome(Store& store, const QString& serverId, QWidget* parent)
    : QWidget(parent), store_(store), serverId_(serverId)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The page's toolbar: the face picker in the middle, then the key sheet and the read button.
    auto* bar = new QWidget(this);
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(12, 8, 12, 8);
    tools->addStretch(1);
    picker_ = new QWidget(bar);
    picker_->setToolTip(QStringLiteral("The server, or the apps it runs behind its deploy gate"));
    auto* choices = new QHBoxLayout(picker_);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(0);
    auto* group = new QButtonGroup(picker_);
    // The loop index is both the button's id in the group and the page number, so idClicked can
    // feed setPage() directly.
    for (int face = 0; face < 2; ++face) {
        auto* choice = new QToolButton(picker_);
        choice->setText(face == 0 ? QStringLiteral("Overview") : QStringLiteral("Apps"));
        choice->setCheckable(true);
        choice->setChecked(face == 0);
        choice->setToolTip(picker_->toolTip());
        group->addButton(choice, face);
        choices->addWidget(choice);
        (face == 0 ? overviewChoice_ : appsChoice_) = choice;
    }
    // idClicked comes from clicks and not from setChecked(), so update() can set the checked
    // button without calling setPage() again.
    connect(group, &QButtonGroup::idClicked, this, &ServerHome::setPage);
    segmented(picker_);
    tools->addWidget(picker_);
    tools->addStretch(1);
    keysButton_ = new QPushButton(QStringLiteral("Master Key"), bar);
    keysButton_->setIcon(QIcon(Symbols::pixmap(QStringLiteral("touchid"), 14, QFont::Normal, Ink::primary.color(), {}, 2.0)));
    keysButton_->setToolTip(QStringLiteral("Your master key and the recovery key"));
    connect(keysButton_, &QPushButton::clicked, this, &ServerHome::showKeys);
    tools->addWidget(keysButton_);
    const QIcon again(Symbols::pixmap(QStringLiteral("arrow.clockwise"), 14, QFont::Normal, Ink::primary.color(), {}, 2.0));
    surveyButton_ = new QPushButton(QStringLiteral("Survey Now"), bar);
    surveyButton_->setIcon(again);
    surveyButton_->setToolTip(QStringLiteral("Reads the server over ssh with its own key. It changes nothing there."));
    connect(surveyButton_, &QPushButton::clicked, this, [this] { survey(store_, serverId_); });
    tools->addWidget(surveyButton_);
    refreshButton_ = new QPushButton(QStringLiteral("Refresh"), bar);
    refreshButton_->setIcon(again);
    refreshButton_->setToolTip(QStringLiteral("Asks the deploy gate again, with the key that can only look."));
    connect(refreshButton_, &QPushButton::clicked, this, [this] { refreshApps(store_, serverId_); });
    tools->addWidget(refreshButton_);
    spinner_ = new ProgressSpinner(16, bar);
    tools->addWidget(spinner_);
    column->addWidget(bar);

    faces_ = new QStackedWidget(this);
    overview_ = new GroupedForm(faces_);
    faces_->addWidget(overview_);
    column->addWidget(faces_, 1);

    // This class's update() hides QWidget::update(), so calling it here refreshes the page's
    // content and does not merely ask for a repaint.
    connect(&store_, &Store::changed, this, &ServerHome::update);
    update();
}

// Returns a copy, which stays valid when the store's list changes, or nothing when no server has
// this id.
std::optional<ServerLine> ServerHome::line() const
{
    for (const ServerLine& server : store_.servers())
        if (server.id == serverId_)
            return server;
    return std::nullopt;
}

void ServerHome::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The reads finish later, so the page appears at once with what the store already holds.
    loadPage(store_, serverId_);
}

// Asking for page 1 on a server without a gate is harmless to the caller: update() puts page_ back
// to 0.
void ServerHome::setPage(int page)
{
    if (page == page_)
        return;
    page_ = page;
    update();
}

void ServerHome::showKeys()
{
    // sheet_ is a QPointer and the sheet deletes itself on close, so it turns null by itself and
    // the next call makes a new sheet. While one is open it is only brought to the front.
    if (sheet_) {
        sheet_->raise();
        return;
    }
    sheet_ = new MasterKeySheet(this);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->open();
}

void ServerHome::buildOverview(const ServerLine& server)
{
    const ServerDetailData* detail = store_.serverDetails.entry(server.id);
    const std::optional<ServerSurvey> survey = detail ? detail->survey : std::nullopt;
    const ServerNowData* reading = store_.serverNow.entry(server.id);
    // Copies the figures out of the store, so that they can be compared with the next reading and
    // kept in shownNow_.
    const std::optional<ServerNowData> now = reading ? std::optional<ServerNowData>(*reading) : std::nullopt;
    // The store's signal also leads here when nothing shown has changed, and then the form is left
    // alone. Any further record the Overview comes to show must join this comparison and the shown
    // members, or its changes would not appear.
    if (built_ && shownLine_ == server && shownSurvey_ == survey && shownNow_ == now)
        return;
    built_ = true;
    shownLine_ = server;
    shownSurvey_ = survey;
    shownNow_ = now;

    overview_->clear();
    auto* head = new FormSection;
    head->addRow(new ServerHero(server, survey));
    overview_->addSection(head);
    // Figures and survey are independent: a server that was never surveyed can still show its
    // current figures.
    if (now)
        overview_->addSection(OverviewSections::now(*now));
    if (survey) {
        overview_->addSection(OverviewSections::findings(*survey));
        overview_->addSection(OverviewSections::steps(survey->checks));
        overview_->addSection(OverviewSections::people(survey->people));
        overview_->addSection(OverviewSections::runs(survey->runs));
    } else {
        auto* none = new FormSection;
        none->addRow(text(QStringLiteral("No survey yet. Survey Now reads the server once, with its own key, and changes nothing "
                                         "there."),
                          lookFont(13), Ink::secondary));
        overview_->addSection(none);
    }
}

void ServerHome::update()
{
    const std::optional<ServerLine> server = line();
    if (!server) {
        // The workbench gives a server that left the status answer no page.
        picker_->hide();
        // The Master Key button stays visible, since showKeys() needs no server line.
        surveyButton_->hide();
        refreshButton_->hide();
        spinner_->hide();
        return;
    }
    setWindowTitle(server->name);
    // A server that lost its gate has no Apps page: back to the Overview, so the toolbar offers
    // the survey again rather than an apps read.
    if (!server->gate && page_ == 1)
        page_ = 0;

    picker_->setVisible(server->gate.has_value());
    overviewChoice_->setChecked(page_ == 0);
    appsChoice_->setChecked(page_ == 1);

    // Either of two tags marks the server as busy: its own, or the apps one, which for the id "a1"
    // is "apps:a1". While one is set the spinner stands in for both buttons, so no second read
    // starts from the toolbar.
    const bool busy = store_.busy.contains(Store::serverTag(server->id)) || store_.busy.contains(QStringLiteral("apps:") + server->id);
    spinner_->setVisible(busy);
    refreshButton_->setVisible(!busy && page_ == 1);
    surveyButton_->setVisible(!busy && page_ != 1);
    const ServerDetailData* detail = store_.serverDetails.entry(server->id);
    surveyButton_->setText(detail && detail->survey ? QStringLiteral("Survey Again") : QStringLiteral("Survey Now"));

    if (page_ == 1 && server->gate) {
        if (!apps_) {
            // The Apps page is made on its first showing and then updated in place, because a new
            // one for each change would lose what the old one holds, such as its commit picker.
            apps_ = new ServerApps(store_, *server, *server->gate, faces_);
            faces_->addWidget(apps_);
        } else {
            apps_->setServer(*server, *server->gate);
        }
        faces_->setCurrentWidget(apps_);
    } else {
        if (apps_) {
            faces_->removeWidget(apps_);
            // removeWidget() does not delete, and deleteLater() waits for the event loop in case
            // this runs inside a call from the page itself. The pointer is cleared by hand because
            // QPointer would do so only at the deletion, and until then update() would reuse a
            // page about to go.
            apps_->deleteLater();
            apps_ = nullptr;
        }
        // The Overview is not refreshed while the Apps page is up; it catches up here on the way
        // back.
        buildOverview(*server);
        faces_->setCurrentWidget(overview_);
    }
}
