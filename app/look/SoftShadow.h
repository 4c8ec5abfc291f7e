#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// A soft shadow of a shape: the shape blurred by a radius and moved by an offset, drawn under it.
// Keeps the last blurred image so a widget repainted at the same size blurs only once.
class SoftShadow {
public:
    SoftShadow(qreal radius, QPointF offset) : radius_(radius), offset_(offset) {}

    void paint(QPainter& painter, const QPainterPath& shape, const QColor& color);

    // How far the shadow reaches beyond the shape on each side, whole pixels.
    QMargins reach() const { return reach(radius_, offset_); }
    static QMargins reach(qreal radius, QPointF offset);

private:
    qreal radius_;
    QPointF offset_;
    QPainterPath cachedShape_;
    qreal cachedScale_ = 0;
    QImage mask_;  // blurred alpha of the shape, with its origin at maskOrigin_
    QPointF maskOrigin_;
};
