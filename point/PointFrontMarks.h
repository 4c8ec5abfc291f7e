#pragma once

#include "PointFrameValues.h"
#include "PointPalette.h"

#include <QColor>

#include <functional>

class QPainter;

// The pieces the front marks are made of, shared by the step ring and the rings around the orb.
namespace PointFrontMarks {

// What one frame of front marks derives from its inputs.
struct Marks {
    const PointGeometry& geometry;
    const PointFrameValues& values;
    const PointFrameColors& colors;
    bool light = false;
    bool mini = false;
    bool still = false;
    double cueBreath = 1;

    double k = 1;          // size / 360
    double m = 1;          // mini scale
    double lw = 1;         // hairline width
    double rim = 0;        // 1.25 R
    double gap = 0;        // between step segments, radians
    PointRGB ink;          // ink colour of tracks and faint rings
    PointRGB segment;      // segment colour
    PointRGB stepColor;    // step colour
    double track = 0;      // track factor
    double s = 0;          // mark strength
    double rr = 0;         // step ring radius
    double tick = 0;       // tick length

    Marks(const PointGeometry& g, const PointFrameValues& v, const PointFrameColors& c, bool light,
          bool mini, bool still, double cueBreath);
    double from(int j) const;
    double to(int j) const;
};

// A stroked arc from one angle to a larger one, as a polyline of about one piece per 1.5 points.
void arc(QPainter& painter, double cx, double cy, double radius, double from, double to,
         double width, const QColor& colour, Qt::PenCapStyle cap);

// A stroked circle outline about (cx, cy).
void circle(QPainter& painter, double cx, double cy, double radius, double width,
            const QColor& colour);

// A comet that runs along a segment once every 1.5 s; `width` maps a position 0 … 1 along the
// band to a line width, `hv` is its strength.
void stepBand(QPainter& painter, double cx, double cy, double radius, double from, double to,
              double age, const std::function<double(double)>& width,
              const PointFrameColors& colors, bool light, double hv);

// A soft annulus between two radii, brightest halfway, in one colour.
void ringBand(QPainter& painter, double cx, double cy, double inner, double outer,
              const PointRGB& colour, double peak);

// The rings of the front, in the order the front draws them.
void drawEmptyRing(QPainter& painter, const Marks& marks);
void drawHoldOrRunRing(QPainter& painter, const Marks& marks);
void drawChangeRing(QPainter& painter, const Marks& marks);
void drawMovingRings(QPainter& painter, const Marks& marks);

} // namespace PointFrontMarks
