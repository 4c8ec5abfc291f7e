/*
 * Turns painter calls into a list of RecordedOp values a test can inspect. State changes and
 * drawing reach the engine separately, so updateState keeps the latest pen, brush, transform and
 * opacity, and base() copies them into every new op before the draw method adds its geometry. Ops
 * stand in drawing order, with coordinates as received and the transform stored beside them, not
 * applied.
 */
#include "RecordingPainter.h"

#include <cmath>

double RecordedOp::radius(QPointF centre) const
{
    if (kind == Kind::ellipse)
        return rect.width() / 2;
    // Paths and images carry no points, so they give 0 whatever their rect holds.
    if (points.isEmpty())
        return 0;
    return std::hypot(points.first().x() - centre.x(), points.first().y() - centre.y());
}

// Needs a non-empty points list. With y growing downwards, a point straight below the centre gives
// +π/2, and angles increase clockwise on screen.
double RecordedOp::startAngle(QPointF centre) const
{
    return std::atan2(points.first().y() - centre.y(), points.first().x() - centre.x());
}

// The result stays within -π to π, so an arc crossing the left side can end at a smaller angle
// than it began.
double RecordedOp::endAngle(QPointF centre) const
{
    return std::atan2(points.last().y() - centre.y(), points.last().x() - centre.x());
}

void RecordingEngine::updateState(const QPaintEngineState& state)
{
    if (state.state() & QPaintEngine::DirtyPen)
        m_pen = state.pen();
    if (state.state() & QPaintEngine::DirtyBrush)
        m_brush = state.brush();
    if (state.state() & QPaintEngine::DirtyTransform)
        m_transform = state.transform();
    if (state.state() & QPaintEngine::DirtyOpacity)
        m_opacity = state.opacity();
}

RecordedOp RecordingEngine::base(RecordedOp::Kind kind) const
{
    RecordedOp op;
    op.kind = kind;
    op.pen = m_pen;
    op.brush = m_brush;
    op.transform = m_transform;
    op.opacity = m_opacity;
    return op;
}

void RecordingEngine::drawPath(const QPainterPath& path)
{
    RecordedOp op = base(RecordedOp::Kind::path);
    op.path = path;
    op.rect = path.boundingRect();
    ops.push_back(op);
}

void RecordingEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    RecordedOp op = base(mode == PolylineMode ? RecordedOp::Kind::polyline
                                              : RecordedOp::Kind::polygon);
    for (int i = 0; i < count; ++i)
        op.points << points[i];
    // A polyline has no interior, yet the painter's brush may still be set; clearing it keeps
    // filled() false.
    if (mode == PolylineMode)
        op.brush = Qt::NoBrush;
    ops.push_back(op);
}

void RecordingEngine::drawEllipse(const QRectF& rect)
{
    RecordedOp op = base(RecordedOp::Kind::ellipse);
    op.rect = rect;
    ops.push_back(op);
}

void RecordingEngine::drawLines(const QLineF* lines, int count)
{
    for (int i = 0; i < count; ++i) {
        RecordedOp op = base(RecordedOp::Kind::line);
        op.points << lines[i].p1() << lines[i].p2();
        ops.push_back(op);
    }
}

void RecordingEngine::drawPixmap(const QRectF& target, const QPixmap&, const QRectF&)
{
    RecordedOp op = base(RecordedOp::Kind::image);
    op.rect = target;
    ops.push_back(op);
}

void RecordingEngine::drawImage(const QRectF& target, const QImage&, const QRectF&,
                                Qt::ImageConversionFlags)
{
    RecordedOp op = base(RecordedOp::Kind::image);
    op.rect = target;
    ops.push_back(op);
}

int RecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return m_side;
    case PdmWidthMM:
    case PdmHeightMM:
        return m_side / 4;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    // Qt divides this fixed-point value by the same scale, so it means a ratio of 1 and must agree
    // with the case above.
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}
