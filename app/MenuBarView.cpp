/*
 * Builds the tray panel's content as one column: the scrolling company list, a note shown while
 * the store has no companies, a divider and two buttons. A change of the store runs refresh(),
 * which refits the list, then this view, then the window around it. Clicks on a company and on the
 * open button meet in showMain(), which writes the selection to the store, hides the panel and
 * only then calls the callback. The constructor calls refresh() last because it uses the list and
 * the note.
 */
#include "MenuBarView.h"

#include "CompanyRows.h"
#include "Ink.h"
#include "InkLabel.h"
#include "LookFont.h"
#include "MenuCompanyRow.h"
#include "PanelDivider.h"
#include "PanelRow.h"
#include "Store.h"

#include <QHBoxLayout>
#include <QPainter>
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
    // Given a row, the callback refills it and hands it back; given null, it builds a new one on
    // the canvas. The cast needs no type check because this callback makes nothing but
    // MenuCompanyRow.
    rows_ = new CompanyRows(store_, rowHeight, rowSpacing,
        [this](QWidget* row, const Company& company, QWidget* canvas) -> QWidget* {
            if (auto* kept = static_cast<MenuCompanyRow*>(row)) {
                kept->setCompany(company);
                return kept;
            }
            return new MenuCompanyRow(
                store_, company, [this](const std::optional<QString>& shown) { showMain(shown); }, canvas);
        },
        this);
    column->addWidget(rows_);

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
        // The action is copied before the panel closes, so the call does not depend on this view
        // still being there.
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
    // The ground and border colours are read at paint time, so a change of appearance needs only a
    // repaint.
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

void MenuBarView::refresh()
{
    // The list gets the width inside the padding: 290 - 2 * 6 = 278.
    rows_->refresh(panelWidth - 2 * padding, roomBelow);
    empty_->setVisible(store_.companies().empty());
    adjustSize();
    // window() is this view itself when nothing holds it, and then the adjustSize() above is
    // enough. A hidden panel is left alone.
    if (QWidget* panel = window(); panel != this && panel->isVisible())
        panel->adjustSize();
}

void MenuBarView::showMain(const std::optional<QString>& companyId)
{
    // Without an id, as from the open button, the store's selection stays as it was.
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
    for (QWidget* row : rows_->rows())
        out.push_back(static_cast<MenuCompanyRow*>(row));
    return out;
}

MenuCompanyRow* MenuBarView::row(const QString& companyId) const
{
    return static_cast<MenuCompanyRow*>(rows_->row(companyId));
}

QScrollArea* MenuBarView::rowArea() const
{
    return rows_;
}

bool MenuBarView::emptyNoteShown() const
{
    // isHidden() tells whether the note itself was hidden, so the answer also holds while the
    // panel is closed; isVisible() would be false then.
    return !empty_->isHidden();
}

void MenuBarView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Panel::ground.color());
    p.setPen(QPen(Panel::line.color(), 1));
    // The half-point inset puts the centre of the 1-point pen inside the edge, so the border is
    // not cut off at the widget's bounds.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void MenuBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fresh device-access states each time the panel opens.
    store_.loadAllLocalAccess();
}
