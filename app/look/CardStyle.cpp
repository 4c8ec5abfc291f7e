/*
 * Paints a rounded card with its shadow and hairline inside a widget that is larger than the card
 * by the shadow's reach. Those contents margins link everything: a layout's content, shapeRect and
 * setShapeGeometry all go by them.
 */
#include "CardStyle.h"

#include "Ink.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal radius = 14;
constexpr qreal shadowRadius = 14;
constexpr QPointF shadowOffset(0, 8);
constexpr qreal lineWidth = 0.5;
// The primary label colour at 8 %.
constexpr InkPair edge = pair(0x000000, 0xFFFFFF, 0.08);

} // namespace

CardStyle::CardStyle(QWidget* parent) : QWidget(parent), shadow_(shadowRadius, shadowOffset)
{
    setContentsMargins(SoftShadow::reach(shadowRadius, shadowOffset));
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

QRect CardStyle::shapeRect() const
{
    return rect().marginsRemoved(contentsMargins());
}

void CardStyle::setShapeGeometry(const QRect& shape)
{
    // The reverse of shapeRect: the widget grows by the margins so the visible card lands on the
    // given rectangle.
    setGeometry(shape.marginsAdded(contentsMargins()));
}

void CardStyle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    // Painted before the fill, which then covers whatever falls under the card.
    shadow_.paint(p, path, QColor(0, 0, 0, 15));
    p.fillPath(path, SystemInk::controlBackground.color());
    // Half of 0.5 is 0.25: moved in by that, with radius 13.75, the line's outer edge meets the
    // card's edge.
    const qreal h = lineWidth / 2;
    p.setPen(QPen(edge.color(), lineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(shape.adjusted(h, h, -h, -h), radius - h, radius - h);
}
