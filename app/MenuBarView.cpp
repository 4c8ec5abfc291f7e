#include "MenuBarView.h"

#include "Ink.h"
#include "InkLabel.h"
#include "LookFont.h"
#include "MenuCompanyRow.h"
#include "PanelDivider.h"
#include "PanelRow.h"
#include "Store.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int padding = 6;
constexpr int spacing = 2;
// Room the panel keeps on the screen for its padding, divider and the two buttons below the list.
constexpr int roomBelow = 120;

} // namespace

MenuBarView::MenuBarView(Store& store, OpenMain openMain, std::function<void()> quit, QWidget* parent)
    : QWidget(parent), store_(store), openMain_(std::move(openMain)), quitAction_(std::move(quit))
{
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setWidgetResizable(false);
    area_->viewport()->setAutoFillBackground(false);
    canvas_ = new QWidget;
    area_->setWidget(canvas_);
    // The area takes the panel's ground; setWidget() would fill it with the window's.
    canvas_->setAutoFillBackground(false);
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, &MenuBarView::placeRows);
    column->addWidget(area_);

    empty_ = new InkLabel(QStringLiteral("No company on this computer yet."), lookFont(13), Ink::secondary, this);
    empty_->setContentsMargins(8, 8, 8, 8);
    column->addWidget(empty_);

    column->addWidget(new PanelDivider(this));

    open_ = new PanelRow(QStringLiteral("Open Quorvane"), 26, this);
    connect(open_, &QAbstractButton::clicked, this, [this] { showMain(std::nullopt); });
    column->addWidget(open_);

    auto* quitLabel = new QWidget;
    auto* quitLine = new QHBoxLayout(quitLabel);
    quitLine->setContentsMargins(0, 0, 0, 0);
    quitLine->addWidget(new InkLabel(QStringLiteral("Quit"), lookFont(13), Ink::primary, quitLabel));
    quitLine->addStretch(1);
    quitLine->addWidget(new InkLabel(QStringLiteral("Ctrl+Q"), lookFont(13), Ink::tertiary, quitLabel));
    quit_ = new PanelRow(quitLabel, 26, this);
    quit_->setAccessibleName(QStringLiteral("Quit"));
    const auto quitNow = [this] {
        const std::function<void()> quit = quitAction_;
        closePanel();
        if (quit)
            quit();
    };
    connect(quit_, &QAbstractButton::clicked, this, quitNow);
    // The desktop's modifier in place of the Mac's command key.
    auto* quitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quitKey->setContext(Qt::WindowShortcut);
    connect(quitKey, &QShortcut::activated, this, quitNow);
    column->addWidget(quit_);

    connect(&store_, &Store::changed, this, &MenuBarView::refresh);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

void MenuBarView::refresh()
{
    const std::vector<Company>& companies = store_.companies();
    order_.clear();
    order_.reserve(companies.size());
    for (const Company& company : companies)
        order_.push_back(company.id);
    const int count = int(order_.size());
    const int full = count == 0 ? 0 : count * rowHeight + (count - 1) * rowSpacing;
    const int width = panelWidth - 2 * padding;
    const int shown = std::min(full, visibleHeight());
    // A scrolling list keeps its rows clear of the scroll bar.
    const int bar = full > shown ? area_->verticalScrollBar()->sizeHint().width() : 0;
    canvas_->setFixedSize(width - bar, full);
    area_->setFixedSize(width, shown);
    area_->setVisible(count > 0);
    placeRows();
    empty_->setVisible(companies.empty());
    adjustSize();
    if (QWidget* panel = window(); panel != this && panel->isVisible())
        panel->adjustSize();
}

int MenuBarView::visibleHeight() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 600;
    // At least a few rows, however small the screen.
    return std::max(4 * (rowHeight + rowSpacing), screenHeight - roomBelow);
}

void MenuBarView::placeRows()
{
    const int step = rowHeight + rowSpacing;
    const int top = area_->verticalScrollBar()->value();
    const int first = std::max(0, top / step);
    const int last = std::min(int(order_.size()) - 1, (top + area_->height()) / step);

    std::map<QString, MenuCompanyRow*> kept;
    const int width = canvas_->width();
    for (int i = first; i <= last; ++i) {
        const QString& id = order_[size_t(i)];
        const Company* company = store_.listedCompany(id);
        if (!company)
            continue;
        MenuCompanyRow* row = nullptr;
        if (const auto it = byId_.find(id); it != byId_.end()) {
            row = it->second;
            byId_.erase(it);
            row->setCompany(*company);
        } else {
            row = new MenuCompanyRow(
                store_, *company, [this](const std::optional<QString>& shown) { showMain(shown); }, canvas_);
        }
        row->setGeometry(0, i * step, width, rowHeight);
        row->show();
        kept[id] = row;
    }
    // Rows out of sight, or of companies gone, are given back.
    for (auto& [id, row] : byId_)
        delete row;
    byId_ = std::move(kept);
}

void MenuBarView::showMain(const std::optional<QString>& companyId)
{
    if (companyId) {
        store_.selected = *companyId;
        store_.showingAll = false;
    }
    const OpenMain openMain = openMain_;
    closePanel();
    if (openMain)
        openMain();
}

void MenuBarView::closePanel()
{
    if (QWidget* panel = window(); panel != this)
        panel->hide();
}

std::vector<MenuCompanyRow*> MenuBarView::rows() const
{
    std::vector<MenuCompanyRow*> out;
    for (const QString& id : order_)
        if (const auto it = byId_.find(id); it != byId_.end())
            out.push_back(it->second);
    return out;
}

MenuCompanyRow* MenuBarView::row(const QString& companyId) const
{
    const auto it = byId_.find(companyId);
    return it == byId_.end() ? nullptr : it->second;
}

bool MenuBarView::emptyNoteShown() const
{
    return !empty_->isHidden();
}

void MenuBarView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Panel::ground.color());
    p.setPen(QPen(Panel::line.color(), 1));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void MenuBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fresh device-access states each time the panel opens.
    store_.loadAllLocalAccess();
}
