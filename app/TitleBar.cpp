/*
 * Lays out a centred title and two buttons at the right edge, and shows which overlay is open. A
 * press on the title or the More button goes through toggle, which changes only the view state.
 * Changes of the store or the view come in through refresh, which sets text, highlights and
 * visibility and then calls place. There is no layout object: place works out the positions from
 * the bar's width and has to run again whenever the width, the title or a child's visibility
 * changes.
 */
#include "TitleBar.h"

#include "GridToggle.h"
#include "Ink.h"
#include "LauncherViewState.h"
#include "LookFont.h"
#include "Store.h"
#include "Symbols.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>

namespace {

constexpr int barHeight = 52;
constexpr int titleHeight = 28;
constexpr int titleMaxWidth = 260;
constexpr int titlePadding = 12;
constexpr int chevronGap = 7;
constexpr qreal titleSize = 15;
constexpr qreal chevronSize = 10;
constexpr qreal cornerRadius = 7;
constexpr int buttonSide = 28;
constexpr int trailingInset = 12;
constexpr int buttonSpacing = 2;

// Called before the symbol or text is drawn, since the fill would cover them.
void paintHighlight(QPainter& p, const QRectF& rect, bool on)
{
    if (!on)
        return;
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    p.fillPath(path, Panel::fill.color());
}

// A side of 14 in a 28 by 28 rectangle at the origin gives a square at (7, 7).
QRectF centredSquare(const QRectF& in, qreal side)
{
    return QRectF(in.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
}

} // namespace

// The title with its chevron; the whole rounded rectangle takes the press.
class TitleBar::TitleButton : public QAbstractButton {
public:
    explicit TitleButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFont(lookFont(titleSize, Weight::semibold));
        setFocusPolicy(Qt::TabFocus);
        setProperty("focusRingRadius", cornerRadius);
    }

    // Set on every store change: only a change repaints.
    void set(const QString& title, bool open)
    {
        // Before the first call, an empty title with the menu closed would equal the initial
        // values; named_ lets that call through so that the accessible name is still set.
        if (named_ && title == text() && open == open_)
            return;
        named_ = true;
        open_ = open;
        if (title != text()) {
            setText(title);
            updateGeometry();
        }
        setAccessibleName(title + QStringLiteral(", show the companies"));
        update();
    }

    bool open() const { return open_; }

    QSize sizeHint() const override
    {
        const qreal chevron = Symbols::side(chevronSize);
        // The parts summed here are the ones paintEvent subtracts again, so the two must change
        // together. Rounding up keeps a title that fits from being cut for a fraction of a point.
        const qreal natural = QFontMetricsF(font()).horizontalAdvance(text()) + chevronGap + chevron + 2 * titlePadding;
        return QSize(std::min(titleMaxWidth, int(std::ceil(natural))), titleHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintHighlight(p, QRectF(rect()), open_);
        // A long title is cut; the chevron always keeps its place.
        const qreal chevron = Symbols::side(chevronSize);
        // At the widest, 260, this leaves 260 - 24 - 7 = 229 less the chevron's side for the text.
        const qreal room = width() - 2 * titlePadding - chevronGap - chevron;
        const QFontMetricsF fm(font());
        const QString shown = fm.elidedText(text(), Qt::ElideRight, room);
        const qreal textWidth = std::min(room, fm.horizontalAdvance(shown));
        // Text, gap and chevron are centred as one group, so the text alone sits left of the
        // middle.
        const qreal left = (width() - (textWidth + chevronGap + chevron)) / 2;
        p.setFont(font());
        p.setPen(Ink::primary.color());
        p.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        const QRectF mark(left + textWidth + chevronGap, (height() - chevron) / 2, chevron, chevron);
        Symbols::paint(p, mark, open_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), chevronSize,
                       Weight::semibold, Ink::secondary.color());
    }

private:
    bool open_ = false;
    bool named_ = false;
};

// "ellipsis" in a 28-point square, highlighted while the More menu is open.
class TitleBar::MoreButton : public QAbstractButton {
public:
    explicit MoreButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(buttonSide, buttonSide);
        setToolTip(QStringLiteral("More"));
        setAccessibleName(QStringLiteral("More"));
        setFocusPolicy(Qt::TabFocus);
        setProperty("focusRingRadius", cornerRadius);
    }

    void setOpen(bool open)
    {
        if (open == open_)
            return;
        open_ = open;
        update();
    }
    bool open() const { return open_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintHighlight(p, QRectF(rect()), open_);
        Symbols::paint(p, centredSquare(QRectF(rect()), Symbols::side(14)), QStringLiteral("ellipsis"), 14,
                       Weight::bold, Ink::secondary.color());
    }

private:
    bool open_ = false;
};

TitleBar::TitleBar(Store& store, LauncherViewState& view, QWidget* parent)
    : QWidget(parent), store_(store), view_(view)
{
    title_ = new TitleButton(this);
    grid_ = new GridToggle(store_, view_, this);
    more_ = new MoreButton(this);
    connect(title_, &QAbstractButton::clicked, this, [this] { toggle(WindowOverlay::companies); });
    connect(more_, &QAbstractButton::clicked, this, [this] { toggle(WindowOverlay::more); });

    connect(&store_, &Store::changed, this, &TitleBar::refresh);
    connect(&view_, &LauncherViewState::changed, this, &TitleBar::refresh);
    // Colours are read while painting, so a new ink needs a repaint but no new positions.
    connect(Ink::signal(), &InkSignal::changed, this, [this] {
        title_->update();
        more_->update();
    });
    refresh();
}

void TitleBar::toggle(WindowOverlay overlay)
{
    // The view holds one overlay at most: pressing the open one's button closes it, pressing the
    // other button replaces it. The highlights are set in refresh, not here.
    view_.setOverlay(view_.overlay() == overlay ? std::nullopt : std::optional<WindowOverlay>(overlay));
}

void TitleBar::refresh()
{
    const std::vector<Company>& companies = store_.companies();
    const bool any = !companies.empty();
    const Company* current = store_.current();
    const std::optional<WindowOverlay>& overlay = view_.overlay();

    // Without a current company the title is hidden but keeps its old text, which is why title()
    // checks for hiding first.
    title_->setVisible(any && current);
    if (current) {
        // With a single company its own name stands even while the store is showing all.
        const bool all = store_.showingAll() && companies.size() > 1;
        title_->set(all ? QStringLiteral("All companies") : current->name, overlay == WindowOverlay::companies);
    }
    grid_->setVisible(companies.size() >= 2);
    more_->setVisible(any);
    more_->setOpen(overlay == WindowOverlay::more);
    // Comes last, because it reads the title's new size hint and which children are hidden.
    place();
}

void TitleBar::place()
{
    const QSize titleSize = title_->sizeHint();
    title_->setGeometry((width() - titleSize.width()) / 2, (barHeight - titleHeight) / 2, titleSize.width(),
                        titleSize.height());
    // In a bar 440 wide the buttons' top is (52 - 28) / 2 = 12. More starts at 440 - 12 - 28 = 400
    // and the grid toggle at 398 - 28 = 370, while the widest title spans 90 to 350 and stays
    // clear of both.
    const int buttonTop = (barHeight - buttonSide) / 2;
    int right = width() - trailingInset;
    more_->move(right - buttonSide, buttonTop);
    right -= buttonSide + buttonSpacing;
    grid_->move(right - buttonSide, buttonTop);

    // The mask limits the bar to its shown children, so presses between them reach whatever lies
    // beneath. isHidden tells what refresh set even before the window itself is on screen, when
    // isVisible would still be false.
    QRegion taken;
    for (QWidget* child : {static_cast<QWidget*>(title_), static_cast<QWidget*>(grid_), static_cast<QWidget*>(more_)})
        if (!child->isHidden())
            taken += child->geometry();
    // Nothing shown: an empty mask would mean no mask at all, so keep one point off the row.
    setMask(taken.isEmpty() ? QRegion(-1, -1, 1, 1) : taken);
}

void TitleBar::resizeEvent(QResizeEvent*)
{
    place();
}

QSize TitleBar::sizeHint() const
{
    return QSize(440, barHeight);
}

QString TitleBar::title() const
{
    return title_->isHidden() ? QString() : title_->text();
}

// Null while hidden, as for the other two buttons, so callers must check before use.
QAbstractButton* TitleBar::titleButton() const
{
    return title_->isHidden() ? nullptr : title_;
}

GridToggle* TitleBar::gridToggle() const
{
    return grid_->isHidden() ? nullptr : grid_;
}

QAbstractButton* TitleBar::moreButton() const
{
    return more_->isHidden() ? nullptr : more_;
}

// Repeats the choice of symbol made in the title's paintEvent; the two have to stay alike.
QString TitleBar::chevron() const
{
    return title_->open() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}
