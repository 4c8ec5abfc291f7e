/*
 * Renders the caller's drawing into an offscreen image, copies that image's alpha into a float
 * buffer, blurs it and tints it into a second image, then draws the tinted one beneath the first.
 * The blur works in place on the float buffer, rows then columns, three times over. Sizes stay in
 * the painter's units until they are multiplied by the scale to give pixels.
 */
#include "PointShadowLayer.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box blur of width 2r + 1 along rows (step 1) or columns (step = width).
void boxPass(std::vector<float>& data, std::vector<float>& scratch, int lines, int length,
             int lineStep, int itemStep, int r)
{
    if (r <= 0)
        return;
    const float scale = 1.0f / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        const int base = line * lineStep;
        float sum = 0;
        // The window starts centred on item 0. Items beyond either end count as zero, so the
        // coverage fades out at the borders.
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? data[base + i * itemStep] : 0.0f;
        for (int i = 0; i < length; ++i) {
            // Results wait in scratch because the sliding sum still has to subtract the original
            // values behind it.
            scratch[i] = sum * scale;
            const int out = i - r;
            const int in = i + r + 1;
            if (out >= 0)
                sum -= data[base + out * itemStep];
            if (in < length)
                sum += data[base + in * itemStep];
        }
        for (int i = 0; i < length; ++i)
            data[base + i * itemStep] = scratch[i];
    }
}

// Three box passes each way approximate a Gaussian of deviation sigma.
void blur(std::vector<float>& alpha, int width, int height, double sigma)
{
    // A box of width w has variance (w² − 1) / 12, so three passes match sigma² when w is the
    // square root of 4 sigma² + 1. Sigma 2 gives w = 4.12 and r = 1.56, rounded to 2.
    const int r = std::max(0, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    std::vector<float> scratch(std::max(width, height));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha, scratch, height, width, width, 1, r);
        boxPass(alpha, scratch, width, height, 1, width, r);
    }
}

} // namespace

void drawWithShadow(QPainter& painter, const QRectF& bounds, const QColor& shadow, double radius,
                    const std::function<void(QPainter&)>& draw)
{
    // The layer is made at the resolution the painter draws at, so it stays sharp on a 2× screen.
    double scale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    if (painter.device())
        scale *= painter.device()->devicePixelRatioF();
    // Written as a negation so that NaN falls back to 1 as well as zero.
    if (!(scale > 0))
        scale = 1;
    // The shadow's radius works as a Gaussian of half its size, reaching about 1.5 radii.
    const double sigma = radius / 2;
    const double pad = std::ceil(3 * sigma) + 1;
    const QRectF area = bounds.adjusted(-pad, -pad, pad, pad);
    const int width = int(std::ceil(area.width() * scale));
    const int height = int(std::ceil(area.height() * scale));
    if (width <= 0 || height <= 0)
        return;

    QImage layer(width, height, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // This block ends the painter before the layer's pixels are read.
        QPainter inner(&layer);
        inner.setRenderHints(painter.renderHints());
        inner.scale(scale, scale);
        inner.translate(-area.topLeft());
        draw(inner);
    }

    std::vector<float> alpha(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y) * width + x] = float(qAlpha(line[x])) / 255.0f;
    }
    blur(alpha, width, height, sigma * scale);

    QImage cast(width, height, QImage::Format_ARGB32_Premultiplied);
    const float opacity = float(shadow.alphaF());
    const float red = float(shadow.redF()) * 255.0f;
    const float green = float(shadow.greenF()) * 255.0f;
    const float blue = float(shadow.blueF()) * 255.0f;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(cast.scanLine(y));
        const float* row = alpha.data() + std::size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const float a = std::clamp(row[x] * opacity, 0.0f, 1.0f);
            // The format is premultiplied, so each colour is scaled by a: full red at a = 0.5 is
            // stored as 128 with alpha 128.
            line[x] = qRgba(int(red * a + 0.5f), int(green * a + 0.5f), int(blue * a + 0.5f),
                            int(a * 255.0f + 0.5f));
        }
    }

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, cast);
    painter.drawImage(area, layer);
    painter.restore();
}
