#pragma once

#include "PointFrameValues.h"
#include "PointPalette.h"

class QPainter;

// What lies behind the body: the contact shadow on a light appearance, the coloured glow and the
// bloom glow of a point coming alive.
void drawPointGlow(QPainter& painter, const PointGeometry& geometry, const PointFrameValues& values,
                   const PointFrameColors& colors, bool light);

// A plain painted body in place of the rendered one, where no graphics context exists.
void drawPointFallbackBody(QPainter& painter, const PointGeometry& geometry,
                           const PointFrameValues& values, const PointFrameColors& colors,
                           bool light);
