/*
 * Paints a thin line across the widget at a fixed height, in the current appearance's colour.
 */
#include "PanelDivider.h"

#include "Ink.h"

#include <QPainter>

namespace {

constexpr qreal side = 10;
constexpr qreal above = 5;
constexpr qreal thickness = 0.5;

} // namespace

PanelDivider::PanelDivider(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

QSize PanelDivider::sizeHint() const
{
    // 5 + 0.5 + 5, rounded up to whole pixels.
    return QSize(int(2 * side), 11);
}

void PanelDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset comes off both ends: at a width of 200 the line runs from 10 to 190, and at 20 or
    // less nothing is left.
    p.fillRect(QRectF(side, above, width() - 2 * side, thickness), Panel::line.color());
}
