/*
 * Paints a flat colour with a round light over it into an image, then copies from that image on
 * each paint event. The image is made again only when the size in pixels, the pixel ratio or the
 * appearance differs from the last time. A change of inks merely asks for a repaint, which makes
 * that check.
 */
#include "WindowGround.h"

#include "Ink.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

WindowGround::WindowGround(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

void WindowGround::paintEvent(QPaintEvent* event)
{
    const bool dark = Ink::isDark();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio || m_pictureDark != dark) {
        m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
        m_pictureDark = dark;
        QPainter painter(&m_picture);
        painter.fillRect(rect(), dark ? hexColor(0x0D0E12) : hexColor(0xF3F4F6));
        const QPointF centre(width() * 0.5, height() * 0.42);
        QRadialGradient light(centre, 400);
        light.setColorAt(0, hexColor(0xFFFFFF, dark ? 0.035 : 0.7));
        light.setColorAt(1, hexColor(0xFFFFFF, 0));
        painter.fillRect(rect(), light);
    }
    QPainter painter(this);
    // Replaces the pixels outright instead of blending, as the picture already covers the whole
    // widget.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = event->rect();
    // The source rectangle counts image pixels: at ratio 2, the area at (10, 20) sized 30 by 40 is
    // read from (20, 40) sized 60 by 80.
    painter.drawImage(area, m_picture,
                      QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}
