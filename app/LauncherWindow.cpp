#include "LauncherWindow.h"

#include "CompanyList.h"
#include "CompanyStage.h"
#include "FirstOpen.h"
#include "Footer.h"
#include "FloatingPanel.h"
#include "LiveCard.h"
#include "LocalConnect.h"
#include "MessageAlert.h"
#include "MoreList.h"
#include "PageReload.h"
#include "MemoryTrim.h"
#include "PointGrid.h"
#include "ProgressSpinner.h"
#include "SheetHost.h"
#include "Store.h"
#include "TitleBar.h"
#include "UpdateCard.h"
#include "WindowDragArea.h"
#include "PanelRow.h"
#include "WindowGround.h"
#include "WindowSize.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QAbstractButton>
#include <QKeyEvent>

namespace {

// The footer's button under a point of the window's content, if any: its Live word and update
// notice switch between their cards even while one is open.
QAbstractButton* footerButtonAt(QWidget* content, const QPoint& point)
{
    for (QWidget* w = content->childAt(point); w && w != content; w = w->parentWidget()) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (button && qobject_cast<Footer*>(button->parentWidget()))
            return button->isVisible() && button->isEnabled() ? button : nullptr;
    }
    return nullptr;
}

// Lies over the whole window while a panel is open: a click that reaches it, outside the panel,
// closes the panel, unless it lands on one of the footer's buttons, which then acts as pressed.
class OverlayCatcher : public QWidget {
public:
    OverlayCatcher(LauncherViewState& view, QWidget* content, QWidget* dragArea, QWidget* parent)
        : QWidget(parent), view_(view), content_(content), dragArea_(dragArea)
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        // The title row still moves the window while a panel is open; the panel stays.
        if (event->button() == Qt::LeftButton && mapTo(window(), event->position().toPoint()).y() < WindowSize::bar) {
            dragging_ = true;
            forward(event);
            return;
        }
        // The content is a sibling: map through the window both lie in.
        const QPoint point = content_->mapFrom(window(), mapTo(window(), event->position().toPoint()));
        if (QAbstractButton* button = footerButtonAt(content_, point)) {
            button->click();
            return;
        }
        view_.setOverlay(std::nullopt);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (dragging_)
            forward(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!dragging_)
            return;
        dragging_ = false;
        forward(event);
    }

private:
    void forward(QMouseEvent* event)
    {
        const QPointF at = dragArea_->mapFrom(window(), mapTo(window(), event->position().toPoint()));
        QMouseEvent moved(event->type(), at, event->scenePosition(), event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(dragArea_, &moved);
    }

    LauncherViewState& view_;
    QWidget* content_;
    QWidget* dragArea_;
    bool dragging_ = false;
};

} // namespace

LauncherWindow::LauncherWindow(Store& store, OpenWindow openWindow, std::optional<WindowOverlay> overlay,
    QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), store_(store), openWindow_(std::move(openWindow))
{
    setWindowTitle(QStringLiteral("Quorvane"));
    setFixedSize(WindowSize::width, WindowSize::height);

    view_ = new LauncherViewState(overlay, this);
    ground_ = new WindowGround(this);
    contentHost_ = new QWidget(this);
    auto* host = new QGridLayout(contentHost_);
    host->setContentsMargins(0, 0, 0, 0);
    dragArea_ = new WindowDragArea(this);
    // Above the drag area: its buttons take their presses, the rest of the row reaches the drag
    // area beneath.
    titleBar_ = new TitleBar(store_, *view_, this);
    overlayLayer_ = new OverlayCatcher(*view_, contentHost_, dragArea_, this);
    overlayLayer_->hide();

    alert_ = new MessageAlert(store_, this);
    sheets_ = new SheetHost(store_, this, [this](std::optional<PageSheet> sheet) { view_->setSheet(std::move(sheet)); });
    pageReload_ = new PageReload(store_, this);

    lastSelected_ = store_.selected();
    connect(&store_, &Store::changed, this, &LauncherWindow::refresh);
    connect(view_, &LauncherViewState::changed, this, &LauncherWindow::refresh);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationActive();
    });
    refresh();
}

LauncherWindow::~LauncherWindow() = default;

void LauncherWindow::openWindow(const QString& id) const
{
    if (openWindow_)
        openWindow_(id);
}

void LauncherWindow::refresh()
{
    if (store_.selected() != lastSelected_) {
        lastSelected_ = store_.selected();
        view_->selectionChanged();
    }

    showContent(launcherContent(store_));

    const Company* current = store_.current();
    pageReload_->follow(current ? std::optional<QString>(current->id) : std::nullopt);
    placeOverlay();
    sheets_->refresh(view_->sheet(), current);
    alert_->refresh();
}

void LauncherWindow::showContent(LauncherContent content)
{
    if (contentShown_ && content == content_)
        return;
    contentShown_ = true;
    content_ = content;
    delete contentWidget_;
    contentWidget_ = nullptr;
    MemoryTrim::ask();

    auto* host = static_cast<QGridLayout*>(contentHost_->layout());
    switch (content) {
    case LauncherContent::waiting:
        contentWidget_ = new ProgressSpinner(16, contentHost_);
        host->addWidget(contentWidget_, 0, 0, Qt::AlignCenter);
        break;
    case LauncherContent::firstOpen:
        contentWidget_ = new FirstOpen(openWindow_, contentHost_);
        host->addWidget(contentWidget_, 0, 0);
        contentWidget_->setFocus();
        break;
    case LauncherContent::grid:
        contentWidget_ = new PointGrid(store_, contentHost_);
        host->addWidget(contentWidget_, 0, 0);
        break;
    case LauncherContent::company:
        contentWidget_ = new CompanyStage(store_, *view_, openWindow_, contentHost_);
        host->addWidget(contentWidget_, 0, 0);
        break;
    case LauncherContent::nothing:
        break;
    }
    if (contentWidget_)
        contentWidget_->show();
}

QWidget* LauncherWindow::overlayPanel(WindowOverlay overlay)
{
    const bool needsCompany = overlay == WindowOverlay::live || overlay == WindowOverlay::update;
    const Company* current = store_.current();
    if (needsCompany && !current)
        return nullptr;
    const auto close = [this] { view_->setOverlay(std::nullopt); };
    switch (overlay) {
    case WindowOverlay::companies:
        return new CompanyList(store_, openWindow_, close);
    case WindowOverlay::more:
        return new MoreList(
            store_, *view_, close,
            [this](const WorkbenchPage& page) {
                store_.workbench = page;
                openWindow(QStringLiteral("workbench"));
            },
            [this] { openWindow(QStringLiteral("settings")); });
    case WindowOverlay::live:
        return new LiveCard(store_, *current, *view_, close);
    case WindowOverlay::update:
        return new UpdateCard(store_, *current, close);
    }
    return nullptr;
}

void LauncherWindow::placeOverlay()
{
    const std::optional<WindowOverlay>& overlay = view_->overlay();
    overlayLayer_->setVisible(overlay.has_value());
    if (!overlay) {
        delete overlayPanel_;
        panelFor_.reset();
        panelCompany_.reset();
        return;
    }
    overlayLayer_->raise();
    // The title bar's buttons stay pressable over an open panel: they switch to another panel or
    // close this one (only its buttons take the pointer; the rest reaches the layer beneath).
    titleBar_->raise();
    // A card speaks of the company shown now: one whose company went away goes with it (the
    // overlay stays set until a click or Escape), and another company shown brings its own card.
    const bool needsCompany = *overlay == WindowOverlay::live || *overlay == WindowOverlay::update;
    const Company* current = store_.current();
    const std::optional<QString> cardCompany =
        needsCompany && current ? std::optional<QString>(current->id) : std::nullopt;
    if (panelFor_ != overlay || cardCompany != panelCompany_) {
        delete overlayPanel_;
        panelFor_ = overlay;
        panelCompany_ = cardCompany;
        overlayPanel_ = overlayPanel(*overlay);
        if (overlayPanel_) {
            overlayPanel_->setParent(overlayLayer_);
            // A panel that fills itself in as it shows grows: it is placed again.
            overlayPanel_->installEventFilter(this);
        }
    }
    if (!overlayPanel_)
        return;
    positionPanel();
    overlayPanel_->show();
}

bool LauncherWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == overlayPanel_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        positionPanel();
    return QWidget::eventFilter(watched, event);
}

void LauncherWindow::positionPanel()
{
    if (!overlayPanel_ || !view_->overlay())
        return;
    const WindowOverlay overlay = *view_->overlay();
    // The size it asks for, within the bounds it sets itself (a fixed width, for one).
    const QSize size = overlayPanel_->sizeHint()
                           .expandedTo(overlayPanel_->minimumSizeHint())
                           .expandedTo(overlayPanel_->minimumSize())
                           .boundedTo(overlayPanel_->maximumSize());
    QRect shape(QPoint(0, 0), size);
    if (auto* panel = qobject_cast<FloatingPanel*>(overlayPanel_.data())) {
        const QMargins reach = panel->contentsMargins();
        shape = QRect(QPoint(0, 0), size.shrunkBy(reach));
    }
    switch (overlay) {
    case WindowOverlay::companies:
        shape.moveTo((width() - shape.width()) / 2, 46);
        break;
    case WindowOverlay::more:
        shape.moveTo(width() - 10 - shape.width(), 44);
        break;
    case WindowOverlay::live:
        shape.moveTo(12, height() - 40 - shape.height());
        break;
    case WindowOverlay::update:
        shape.moveTo(width() - 12 - shape.width(), height() - 40 - shape.height());
        break;
    }
    if (auto* panel = qobject_cast<FloatingPanel*>(overlayPanel_.data()))
        panel->setShapeGeometry(shape);
    else
        overlayPanel_->setGeometry(shape);
}

void LauncherWindow::applicationActive()
{
    const Company* current = store_.current();
    if (!current || !current->usesLocalDevice())
        return;
    if (store_.connecting.contains(current->id))
        return;
    const QString* shown = store_.localAccess.entry(current->id);
    if (!LocalConnect::followsOutside(shown ? std::optional<QString>(*shown) : std::nullopt))
        return;
    // The access may have moved on in the browser meanwhile.
    store_.loadLocalAccess(*current);
}

void LauncherWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (accessLoaded_)
        return;
    // Once per window: every device-access company's reading is fresh when it opens.
    accessLoaded_ = true;
    store_.loadAllLocalAccess();
}

void LauncherWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the open panel; with none open it does nothing.
    if (event->key() == Qt::Key_Escape) {
        view_->setOverlay(std::nullopt);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Close)) {
        close();
        return;
    }
    // Down or Up with the keyboard outside an open menu goes to its first or last row.
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && overlayPanel_) {
        QList<PanelRow*> rows;
        for (PanelRow* row : overlayPanel_->findChildren<PanelRow*>())
            if (row->isVisible() && row->isEnabled())
                rows << row;
        std::stable_sort(rows.begin(), rows.end(), [this](PanelRow* a, PanelRow* b) {
            return a->mapTo(this, QPoint(0, 0)).y() < b->mapTo(this, QPoint(0, 0)).y();
        });
        if (!rows.isEmpty()) {
            (event->key() == Qt::Key_Down ? rows.front() : rows.back())->setFocus(Qt::TabFocusReason);
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void LauncherWindow::resizeEvent(QResizeEvent*)
{
    const QRect all = rect();
    ground_->setGeometry(all);
    contentHost_->setGeometry(all);
    dragArea_->setGeometry(0, 0, width(), WindowSize::bar);
    titleBar_->setGeometry(0, 0, width(), WindowSize::bar);
    overlayLayer_->setGeometry(all);
    ground_->lower();
    dragArea_->raise();
    titleBar_->raise();
    if (overlayLayer_->isVisible())
        overlayLayer_->raise();
    titleBar_->raise();
    placeOverlay();
}
