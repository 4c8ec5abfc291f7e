#pragma once

#include <QBrush>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

#include <vector>

// A paint device that keeps every drawing call with the pen, brush, opacity and transform in
// force, so tests can assert on the geometry of what was drawn instead of on pixels.
struct RecordedOp {
    enum class Kind { polyline, polygon, ellipse, path, line, image };
    Kind kind = Kind::path;
    QPolygonF points;   // polyline and polygon, or the two ends of a line
    QRectF rect;        // ellipse bounds, image target
    QPainterPath path;
    QPen pen;
    QBrush brush;
    QTransform transform;
    double opacity = 1;

    bool stroked() const { return pen.style() != Qt::NoPen; }
    bool filled() const { return brush.style() != Qt::NoBrush; }
    // Distance of the first point (or the ellipse's half width) from a centre.
    double radius(QPointF centre) const;
    // Angles of the first and last point about a centre, in the drawing's convention.
    double startAngle(QPointF centre) const;
    double endAngle(QPointF centre) const;
    // The stroke colour's opacity times the painter's.
    double strokeAlpha() const { return pen.color().alphaF() * opacity; }
};

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawEllipse(const QRectF& rect) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override;
    void drawImage(const QRectF& target, const QImage&, const QRectF&,
                   Qt::ImageConversionFlags) override;
    Type type() const override { return QPaintEngine::User; }

    std::vector<RecordedOp> ops;

private:
    RecordedOp base(RecordedOp::Kind kind) const;
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    double m_opacity = 1;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(int side = 400) : m_side(side) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<RecordedOp>& ops() const { return m_engine.ops; }
    void clear() { m_engine.ops.clear(); }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_side;
    mutable RecordingEngine m_engine;
};
