/*
 * Draws a glowing dot from a cached image, so the blur runs only when size, colour or pixel ratio
 * is not in the cache. The widget and other callers share the static paint(), which takes the
 * green of the current appearance and the pixel ratio of the painter's device. A change of
 * appearance only needs a repaint: the new colour leads to another cache entry.
 */
#include "LitDot.h"

#include "Ink.h"
#include "SoftShadow.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal glowRadius = 2.5;

} // namespace

LitDot::LitDot(qreal diameter, QWidget* parent) : QWidget(parent), diameter_(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A light, not something to read out.
    setAccessibleName(QString());
    connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
}

qreal LitDot::glowReach()
{
    return SoftShadow::reach(glowRadius, {}).left();
}

QSize LitDot::sizeHint() const
{
    const int s = int(std::ceil(diameter_ + 2 * glowReach()));
    return QSize(s, s);
}

namespace {

// Counts cache misses, so a dot blurred again after the cache was emptied counts again.
int blurCount = 0;

// The dot with its glow, blurred once per size, colour and pixel ratio.
QImage dotImage(qreal diameter, const QColor& green, qreal dpr)
{
    static QHash<QString, QImage> cache;
    const QString key = QStringLiteral("%1|%2|%3").arg(diameter).arg(green.rgba()).arg(dpr);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const qreal side = std::ceil(diameter + 2 * LitDot::glowReach());
    // Sized in device pixels and rounded up: a side of 17 at a ratio of 1.5 needs 25.5 and gets
    // 26.
    QImage image(int(std::ceil(side * dpr)), int(std::ceil(side * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath disc;
        disc.addEllipse(QPointF(side / 2, side / 2), diameter / 2, diameter / 2);
        SoftShadow glow(glowRadius, {});
        QColor glowColor = green;
        glowColor.setAlphaF(green.alphaF() * 0.75f);
        glow.paint(p, disc, glowColor);
        // Drawn over the glow, so the disc keeps its plain colour and the glow shows around it.
        p.fillPath(disc, green);
    }
    ++blurCount;
    // Two appearances and a few sizes: a bound only against surprises.
    if (cache.size() > 32)
        cache.clear();
    cache.insert(key, image);
    return image;
}

} // namespace

int LitDot::blurred()
{
    return blurCount;
}

void LitDot::paint(QPainter& painter, QPointF center, qreal diameter)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = dotImage(diameter, Ink::green.color(), dpr);
    // Taken from the image rather than the diameter, so it includes the glow and the image is
    // drawn without rescaling.
    const QSizeF size = image.deviceIndependentSize();
    painter.drawImage(QRectF(center - QPointF(size.width() / 2, size.height() / 2), size), image);
}

void LitDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()).center(), diameter_);
}
