#pragma once

#include <QPainter>
#include <QWidget>

#include <cmath>

// Paints a widget's content into a layer of its own and lays the layer down at `opacity`, so a
// faded control fades as one piece (its shadow does not show through its fill, nor its fill
// through its label).
template <typename Paint>
void paintFaded(QWidget* widget, qreal opacity, Paint&& paint)
{
    QPainter out(widget);
    if (opacity >= 1.0) {
        out.setRenderHint(QPainter::Antialiasing);
        out.setRenderHint(QPainter::TextAntialiasing);
        paint(out);
        return;
    }
    const qreal scale = widget->devicePixelRatioF();
    QImage layer(QSize(int(std::ceil(widget->width() * scale)), int(std::ceil(widget->height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(widget->font());
        paint(p);
    }
    out.setOpacity(opacity);
    out.drawImage(QPointF(0, 0), layer);
}
