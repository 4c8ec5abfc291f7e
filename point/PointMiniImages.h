#pragma once

#include "PointBodyFrame.h"

#include <QHash>
#include <QImage>
#include <QString>

// Body images of small points, shared by every small point of the process. A small point is
// drawn as a settled still, so a handful of pictures serve all of them. Main thread only.
namespace PointMiniImages {

// The image for a frame, from the cache or rendered (and then kept). A null image (no graphics
// context) is not kept. More than 96 kept images empty the cache before the next is added.
QImage image(const PointBodyFrame& frame);

// The cache key of a frame: its 32 uniforms, then "|" and its side.
QString key(const PointBodyFrame& frame);

// The cache itself, for inspection.
QHash<QString, QImage>& images();

} // namespace PointMiniImages
