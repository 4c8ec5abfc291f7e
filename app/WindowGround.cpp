#include "WindowGround.h"

#include "Ink.h"

#include <QPainter>
#include <QRadialGradient>

WindowGround::WindowGround(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void WindowGround::paintEvent(QPaintEvent*)
{
    const bool dark = Ink::isDark();
    QPainter painter(this);
    painter.fillRect(rect(), dark ? hexColor(0x0D0E12) : hexColor(0xF3F4F6));
    const QPointF centre(width() * 0.5, height() * 0.42);
    QRadialGradient light(centre, 400);
    light.setColorAt(0, hexColor(0xFFFFFF, dark ? 0.035 : 0.7));
    light.setColorAt(1, hexColor(0xFFFFFF, 0));
    painter.fillRect(rect(), light);
}
