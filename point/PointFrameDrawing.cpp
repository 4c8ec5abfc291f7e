#include "PointFrameDrawing.h"

#include "PointFront.h"
#include "PointGlow.h"

#include <QElapsedTimer>
#include <QPaintDevice>
#include <QPainter>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// What one glow looks like, each number to 1/4096: the glow's inputs as they reach the pixels.
using GlowKey = std::array<long long, 19>;

GlowKey glowKey(double scale, const PointGeometry& g, const PointFrameValues& v,
                const PointFrameColors& c, bool light)
{
    auto q = [](double x) { return std::llround(x * 4096); };
    return {q(scale), q(g.size), q(g.cx), q(g.cy), q(g.R), q(v.breath), q(v.hold), q(v.alive),
            q(v.shell), q(v.energy), q(v.bloom), q(c.a1.r), q(c.a1.g), q(c.a1.b), q(c.a2.r),
            q(c.a2.g), q(c.a2.b), light ? 1 : 0, 0};
}

struct GlowLayer {
    GlowKey key;
    QImage image;
    qint64 drawnAt = 0;
};

// A few glows seen on two frames running, kept as pictures: an orb at rest, or the small points,
// would otherwise fill the same wide gradients again at every frame. A picture not drawn for a
// while is of a state left or a point gone (a big one holds half a MB, 2 MB on a 2x screen).
constexpr std::size_t maxGlowLayers = 8;
constexpr qint64 glowLayerUnusedMs = 3000;

std::vector<GlowLayer>& glowLayers()
{
    static std::vector<GlowLayer> layers;
    return layers;
}

qint64 glowClockMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void drawGlow(QPainter& painter, const PointGeometry& geometry, const PointFrameValues& v,
              const PointFrameColors& colors, bool light)
{
    const QTransform& world = painter.worldTransform();
    double scale = std::sqrt(std::abs(world.determinant()));
    if (painter.device())
        scale *= painter.device()->devicePixelRatioF();
    if (world.type() > QTransform::TxScale || !(scale > 0) || !(geometry.size > 0)) {
        drawPointGlow(painter, geometry, v, colors, light);
        return;
    }
    std::vector<GlowLayer>& layers = glowLayers();
    static GlowKey lastSeen{};
    const GlowKey key = glowKey(scale, geometry, v, colors, light);
    const qint64 now = glowClockMs();
    std::erase_if(layers, [&](const GlowLayer& layer) {
        return layer.key != key && now - layer.drawnAt > glowLayerUnusedMs;
    });
    GlowLayer* found = nullptr;
    for (GlowLayer& layer : layers)
        if (layer.key == key)
            found = &layer;
    if (!found) {
        if (key != lastSeen) {
            // Changing from frame to frame: drawn straight, as a picture would not be used again.
            lastSeen = key;
            drawPointGlow(painter, geometry, v, colors, light);
            return;
        }
        const int side = int(std::ceil(geometry.size * scale));
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter inner(&image);
            inner.scale(scale, scale);
            drawPointGlow(inner, geometry, v, colors, light);
        }
        if (layers.size() >= maxGlowLayers)
            layers.clear();
        layers.push_back({key, std::move(image), now});
        found = &layers.back();
    }
    found->drawnAt = now;
    const double extent = found->image.width() / scale;
    painter.drawImage(QRectF(0, 0, extent, extent), found->image);
}

} // namespace

qsizetype pointGlowLayerBytes()
{
    qsizetype bytes = 0;
    for (const GlowLayer& layer : glowLayers())
        bytes += layer.image.sizeInBytes();
    return bytes;
}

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
    drawGlow(painter, geometry, values, colors, light);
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
