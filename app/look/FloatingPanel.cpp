#include "FloatingPanel.h"

#include "Ink.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr qreal shadowRadius = 20;
constexpr QPointF shadowOffset(0, 10);
constexpr qreal lineWidth = 0.5;

} // namespace

FloatingPanel::FloatingPanel(qreal radius, QWidget* parent)
    : QWidget(parent), radius_(radius), shadow_(shadowRadius, shadowOffset)
{
    setContentsMargins(SoftShadow::reach(shadowRadius, shadowOffset));
    setAttribute(Qt::WA_TranslucentBackground);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void FloatingPanel::setRadius(qreal radius)
{
    radius_ = radius;
    update();
}

QRect FloatingPanel::shapeRect() const
{
    return rect().marginsRemoved(contentsMargins());
}

void FloatingPanel::setShapeGeometry(const QRect& shape)
{
    setGeometry(shape.marginsAdded(contentsMargins()));
}

void FloatingPanel::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    QPainterPath path;
    path.addRoundedRect(shape, radius_, radius_);
    // The ground is opaque: a repaint that stays clear of the rim and the rounded corners (a row
    // that changed) covers no shadow, and tinting the whole shadow again would cost more than the row.
    const qreal in = radius_ + 1;
    const QRegion inner = QRegion(shape.adjusted(in, 1, -in, -1).toRect()) + QRegion(shape.adjusted(1, in, -1, -in).toRect());
    if (!(event->region() - inner).isEmpty())
        shadow_.paint(p, path, QColor(0, 0, 0, int(0.30 * 255 + 0.5)));
    p.fillPath(path, Panel::ground.color());
    // Stroked inside its border.
    const qreal h = lineWidth / 2;
    p.setPen(QPen(Panel::line.color(), lineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(shape.adjusted(h, h, -h, -h), radius_ - h, radius_ - h);
}
