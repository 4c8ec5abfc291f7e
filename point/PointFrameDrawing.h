#pragma once

#include "PointFrameValues.h"
#include "PointPalette.h"

#include <QImage>
#include <QRectF>

class QPainter;

// Where the big orb of one frame stands: centred, shaken sideways by a nudge, sized by its pulse.
PointGeometry pointOrbGeometry(double size, const PointFrameValues& values);
// The small point's fixed proportions; tiny points fill more of their square.
PointGeometry pointMiniGeometry(double size);

// The cue's breathing over a 2.4 s cycle, between 0.35 and 1.
double pointCueBreath(const PointFrameValues& values);

// One frame in its three layers: the glow, the body picture in its rectangle (or the painted
// fallback body when the picture is null), then the front marks.
void drawPointFrame(QPainter& painter, const PointGeometry& geometry, const PointFrameValues& values,
                    const PointFrameColors& colors, bool light, bool mini, bool still,
                    double cueBreath, const QImage& body, const QRectF& bodyRect);

// The bytes of the glow pictures kept for frames that repeat, for inspection.
qsizetype pointGlowLayerBytes();
