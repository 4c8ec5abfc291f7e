/*
 * Keeps rendered body images in one process-wide hash, keyed by text made from the frame's
 * uniforms and side. image looks there first and asks the shared renderer on a miss, storing the
 * result unless it is null, so a failed render is tried again on the next call.
 */
#include "PointMiniImages.h"

#include "PointBodyRenderer.h"

namespace {
constexpr qsizetype maxImagesBeforeReset = 96;
}

namespace PointMiniImages {

QHash<QString, QImage>& images()
{
    static QHash<QString, QImage> cache;
    return cache;
}

QString key(const PointBodyFrame& frame)
{
    QString text = QStringLiteral("[");
    const std::array<float, 32> uniforms = frame.uniforms();
    for (std::size_t i = 0; i < uniforms.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        // Nine significant digits tell every single-precision number apart.
        text += QString::number(double(uniforms[i]), 'g', 9);
    }
    text += QStringLiteral("]|") + QString::number(frame.side);
    return text;
}

QImage image(const PointBodyFrame& frame)
{
    QHash<QString, QImage>& cache = images();
    const QString k = key(frame);
    if (auto found = cache.constFind(k); found != cache.constEnd())
        return *found;
    QImage rendered = PointBodyRenderer::shared().image(frame);
    if (rendered.isNull())
        return rendered;
    // The test is strict: a 97th image is still added, and the next miss then empties the cache
    // and leaves just its own image.
    if (cache.size() > maxImagesBeforeReset)
        cache.clear();
    cache.insert(k, rendered);
    return rendered;
}

} // namespace PointMiniImages
