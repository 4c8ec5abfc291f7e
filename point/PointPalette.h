#pragma once

#include "PointRGB.h"
#include "PointState.h"

#include <QColor>

// Hue, saturation and lightness, each 0 … 1.
struct PointHSL {
    double h = 0;
    double s = 0;
    double l = 0;

    friend bool operator==(const PointHSL&, const PointHSL&) = default;
};

// The colours a point derives from its company's accent: a body colour, a lighter and a deeper
// companion, and an ink for marks. Any accent gives a saturated colour of moderate lightness.
struct PointPalette {
    PointRGB a1;
    PointRGB a2;
    PointRGB a3;
    PointRGB ink;

    // The accent used when a colour cannot be read as sRGB.
    static constexpr PointRGB fallbackAccent{0.24, 0.48, 1.0};

    explicit PointPalette(const PointRGB& accent);
    // Reads the colour as sRGB; an invalid colour gives the fallback accent's palette.
    explicit PointPalette(const QColor& accent);

    static PointHSL hsl(const PointRGB& c);
    static PointRGB rgb(double h, double s, double l);

    friend bool operator==(const PointPalette&, const PointPalette&) = default;
};

// A palette pulled toward fixed greys by a frame's `cool`.
struct PointFrameColors {
    PointRGB a1;
    PointRGB a2;
    PointRGB a3;
    PointRGB ink;

    PointFrameColors(const PointPalette& palette, double cool);

    friend bool operator==(const PointFrameColors&, const PointFrameColors&) = default;
};

// Fixed inks of the cue and the front marks.
namespace PointInk {
inline constexpr PointRGB amberDark{1.0, 0.69, 0.2};
inline constexpr PointRGB amberLight{0.86, 0.5, 0.0};
inline constexpr PointRGB redDark{1.0, 0.31, 0.27};
inline constexpr PointRGB redLight{0.84, 0.15, 0.12};
inline constexpr PointRGB white{1.0, 1.0, 1.0};
}

// An arc between two angles in radians (x right, y down: angles grow clockwise, −π/2 is up).
struct PointArc {
    double from = 0;
    double to = 0;
};

// The arc of a cue drawn without step segments: −80° to −10°, just right of the top.
inline constexpr PointArc pointLoneCue{-1.3962634015954636, -0.17453292519943295};

// An sRGB colour from a triple and an opacity, each clamped to 0 … 1.
QColor pointColor(const PointRGB& c, double opacity);
// a + (b − a) × t per component; t is not clamped.
PointRGB pointMix(const PointRGB& a, const PointRGB& b, double t);
// Limits to 0 … 1 (a NaN gives 0).
double pointClamp(double x);
double pointEaseOut(double x);
double pointEaseInOut(double x);
// Direction of the cue for a state, in radians.
double pointCueAngle(const PointState& state);
