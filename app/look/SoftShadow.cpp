/*
 * Rasterises a shape's coverage, blurs it with repeated box passes and paints the result tinted
 * under the shape. paint() keeps the blurred mask between calls, while colour and offset are
 * applied afresh each time. reach() uses the same extent as the mask's border, so callers can
 * reserve enough room.
 */
#include "SoftShadow.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The blur spread: the shadow's radius is taken as twice its standard deviation.
qreal extentOf(qreal radius)
{
    return std::ceil(radius * 1.5);
}

// One box blur pass of half-width r along rows (step 1) or columns (step = stride).
void boxPass(uchar* data, int count, int lines, int step, int lineStep, int r)
{
    if (r <= 0)
        return;
    // Each line is copied first because the results overwrite the pixels that later sums still
    // need.
    std::vector<int> line(count);
    const int width = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        uchar* base = data + qsizetype(l) * lineStep;
        for (int i = 0; i < count; ++i)
            line[i] = base[qsizetype(i) * step];
        // The running sum counts pixels beyond the ends as zero, so edges fade out: with r = 1, a
        // first pixel of 90 beside a 0 becomes (90 + 1) / 3 = 30.
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < count) ? line[i] : 0;
        for (int i = 0; i < count; ++i) {
            base[qsizetype(i) * step] = uchar((sum + width / 2) / width);
            const int out = i - r;
            const int in = i + r + 1;
            if (out >= 0)
                sum -= line[out];
            if (in < count)
                sum += line[in];
        }
    }
}

// Three box passes approach a Gaussian of the given deviation.
void blur(QImage& alpha, qreal sigma)
{
    if (sigma <= 0.1)
        return;
    // The half-width comes from matching the variance of three boxes to sigma squared. For sigma 4
    // it is (sqrt(65) - 1) / 2 = 3.53, rounded to 4; three passes then spread 12 pixels, just the
    // extent of radius 8.
    const int r = std::max(1, int(std::lround((std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) - 1.0) / 2.0)));
    const int w = alpha.width();
    const int h = alpha.height();
    uchar* bits = alpha.bits();
    const int stride = int(alpha.bytesPerLine());
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(bits, w, h, 1, stride, r);
        boxPass(bits, h, w, stride, 1, r);
    }
}

} // namespace

QMargins SoftShadow::reach(qreal radius, QPointF offset)
{
    const qreal e = extentOf(radius);
    // A side the offset pulls inside the shape needs no room: radius 2 with offset (0, 5) has
    // extent 3, giving 0 at the top and 8 at the bottom.
    const auto side = [](qreal v) { return std::max(0, int(std::ceil(v))); };
    return QMargins(side(e - offset.x()), side(e - offset.y()), side(e + offset.x()), side(e + offset.y()));
}

void SoftShadow::paint(QPainter& painter, const QPainterPath& shape, const QColor& color)
{
    if (shape.isEmpty() || color.alpha() == 0)
        return;
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Colour is not part of the key, so a change of ink reuses the mask.
    if (mask_.isNull() || scale != cachedScale_ || shape != cachedShape_) {
        const qreal e = extentOf(radius_);
        const QRectF box = shape.boundingRect().adjusted(-e, -e, e, e);
        const QSize size(int(std::ceil(box.width() * scale)), int(std::ceil(box.height() * scale)));
        QImage alpha(size, QImage::Format_Alpha8);
        alpha.fill(0);
        {
            QPainter p(&alpha);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            p.translate(-box.topLeft());
            p.fillPath(shape, Qt::black);
        }
        // The mask is in device pixels, so the deviation is scaled too; otherwise the shadow would
        // look sharper on dense screens.
        blur(alpha, radius_ / 2.0 * scale);
        mask_ = alpha;
        mask_.setDevicePixelRatio(scale);
        maskOrigin_ = box.topLeft();
        cachedShape_ = shape;
        cachedScale_ = scale;
    }
    // Colour the blurred alpha, then lay it down at the offset.
    QImage tinted(mask_.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(scale);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(QPointF(0, 0), mask_);
        // SourceIn keeps the mask's alpha, multiplied by the colour's own, and replaces its black.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(mask_.size()) / scale), color);
    }
    painter.drawImage(maskOrigin_ + offset_, tinted);
}
