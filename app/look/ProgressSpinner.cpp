/*
 * Draws a ring of fading spokes and advances it by one spoke per timer tick; showing starts the
 * timer and hiding stops it, so a hidden spinner causes no wakeups.
 */
#include "ProgressSpinner.h"

#include "Ink.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr int spokes = 8;
constexpr int stepMs = 100;

} // namespace

ProgressSpinner::ProgressSpinner(int side, QWidget* parent) : QWidget(parent), side_(side), timer_(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(side, side);
    timer_->setInterval(stepMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
}

QSize ProgressSpinner::sizeHint() const
{
    return {side_, side_};
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side_ * 0.5;
    QColor ink = Ink::secondary.color();
    QPen pen;
    pen.setWidthF(side_ * 0.11);
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The newest spoke is the darkest; the others fade behind it.
        const int age = (step_ - i + spokes) % spokes;
        // Opacity runs from 1.0 at age 0 to 0.3 at age 7. With step_ 2, spoke 5 has age (2 - 5 +
        // 8) % 8 = 5 and opacity 0.5.
        ink.setAlphaF(1.0 - age * 0.1);
        pen.setColor(ink);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / spokes);
        // At side 16 the spoke runs from 3.6 to 6.8 off the centre; its round cap adds 0.88, which
        // still fits the half side of 8.
        painter.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer * 0.85));
        painter.restore();
    }
}

void ProgressSpinner::showEvent(QShowEvent*)
{
    timer_->start();
}

void ProgressSpinner::hideEvent(QHideEvent*)
{
    timer_->stop();
}
