#include "LitDot.h"

#include "Ink.h"
#include "SoftShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal glowRadius = 2.5;

} // namespace

LitDot::LitDot(qreal diameter, QWidget* parent) : QWidget(parent), diameter_(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A light, not something to read out.
    setAccessibleName(QString());
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

qreal LitDot::glowReach()
{
    return SoftShadow::reach(glowRadius, {}).left();
}

QSize LitDot::sizeHint() const
{
    const int s = int(std::ceil(diameter_ + 2 * glowReach()));
    return QSize(s, s);
}

void LitDot::paint(QPainter& painter, QPointF center, qreal diameter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(center, diameter / 2, diameter / 2);
    SoftShadow glow(glowRadius, {});
    glow.paint(painter, disc, Ink::green.withOpacity(0.75).color());
    painter.fillPath(disc, Ink::green.color());
    painter.restore();
}

void LitDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()).center(), diameter_);
}
