#pragma once

#include "PointFrameValues.h"
#include "PointPalette.h"

class QPainter;

// Everything in front of the body: the step ring with its fills, bands, lock flashes and cues,
// and the rings around the orb. `mini` is a point of at most 140 points; `still` a frame without
// moving parts; `cueBreath` (0 … 1) the breathing of the needs-you cue, 1 when it does not breathe.
void drawPointFront(QPainter& painter, const PointGeometry& geometry, const PointFrameValues& values,
                    const PointFrameColors& colors, bool light, bool mini, bool still,
                    double cueBreath);
