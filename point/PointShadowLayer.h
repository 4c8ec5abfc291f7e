#pragma once

#include <QColor>
#include <QRectF>

#include <functional>

class QPainter;

// Draws what `draw` paints inside its own layer that casts a blurred shadow of itself: the shadow
// (the layer's coverage blurred, in `shadow`'s colour and opacity) first, the layer over it.
// `bounds` must hold everything `draw` paints; `radius` is the blur radius in the painter's units.
void drawWithShadow(QPainter& painter, const QRectF& bounds, const QColor& shadow, double radius,
                    const std::function<void(QPainter&)>& draw);
