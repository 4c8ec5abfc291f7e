/*
 * Draws a symbol-only button that flips the store's showingAll flag. It keeps no copy of the flag:
 * title() and symbol() read it from the store, and refresh(), run on every store change, brings
 * tooltip, accessible name and picture in line.
 */
#include "GridToggle.h"

#include "Ink.h"
#include "LauncherViewState.h"
#include "LookFont.h"
#include "Store.h"
#include "Symbols.h"

#include <QPainter>

namespace {

constexpr int side = 28;

} // namespace

GridToggle::GridToggle(Store& store, LauncherViewState& view, QWidget* parent)
    : QAbstractButton(parent), store_(store), view_(view)
{
    setFixedSize(side, side);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        view_.setOverlay(std::nullopt);
        store_.showingAll = !store_.showingAll();
    });
    connect(&store_, &Store::changed, this, &GridToggle::refresh);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

void GridToggle::refresh()
{
    // Every store change comes here; the button repaints only when what it shows turns.
    const QString shown = title();
    // The accessible name doubles as the memory of what was last shown. It starts empty, so the
    // constructor's call goes through.
    if (shown == accessibleName())
        return;
    setToolTip(shown);
    setAccessibleName(shown);
    update();
}

QString GridToggle::title() const
{
    return store_.showingAll() ? QStringLiteral("One company") : QStringLiteral("All companies");
}

QString GridToggle::symbol() const
{
    return store_.showingAll() ? QStringLiteral("circle") : QStringLiteral("square.grid.2x2");
}

QSize GridToggle::sizeHint() const
{
    return QSize(side, side);
}

void GridToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Symbols::side(13);
    // QRectF gives the true centre, 14 of 28; QRect::center() would round down to 13.
    const QRectF box(QRectF(rect()).center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    Symbols::paint(p, box, symbol(), 13, Weight::semibold, Ink::secondary.color());
}
