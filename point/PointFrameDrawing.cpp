#include "PointFrameDrawing.h"

#include "PointFront.h"
#include "PointGlow.h"

#include <QPainter>

#include <cmath>
#include <numbers>

PointGeometry pointOrbGeometry(double size, const PointFrameValues& v)
{
    return {size, size / 2 + size * v.offset * 5 / 360, size / 2, 0.3 * size * v.scale};
}

PointGeometry pointMiniGeometry(double size)
{
    return {size, size / 2, size / 2, (size < 40 ? 0.38 : 0.30) * size};
}

double pointCueBreath(const PointFrameValues& v)
{
    return 0.35 + 0.65 * (0.5 + 0.5 * std::cos(2 * std::numbers::pi * v.stateAge / 2.4));
}

void drawPointFrame(QPainter& painter, const PointGeometry& geometry, const PointFrameValues& values,
                    const PointFrameColors& colors, bool light, bool mini, bool still,
                    double cueBreath, const QImage& body, const QRectF& bodyRect)
{
    drawPointGlow(painter, geometry, values, colors, light);
    if (!body.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(bodyRect, body);
        painter.restore();
    } else {
        drawPointFallbackBody(painter, geometry, values, colors, light);
    }
    drawPointFront(painter, geometry, values, colors, light, mini, still, cueBreath);
}
