#pragma once

#include "PointFrameValues.h"
#include "PointPalette.h"

#include <QRectF>

#include <array>

// Everything one body picture depends on. Single precision, as the shader reads it.
struct PointBodyFrame {
    int side = 0;                       // square render target, pixels; always even
    std::array<float, 2> centre{};      // disc centre in target pixels (origin top left, y down)
    float radius = 0;                   // disc radius in pixels
    float flow = 37;
    float work = 0;
    float energy = 0;
    float alive = 0;
    float shell = 1;
    float cool = 0;
    float hold = 0;
    float bloom = -1;
    float working = 0;
    float light = 0;
    float flash = 0;
    float cueAngle = 0;                 // radians, counter-clockwise with y up
    std::array<float, 3> a1{};
    std::array<float, 3> a2{};
    std::array<float, 3> a3{};
    std::array<float, 4> cue{};         // colour and strength

    // The 32 numbers the fragment shader indexes; slots 15, 19, 23 and 27 are always 0.
    std::array<float, 32> uniforms() const;

    friend bool operator==(const PointBodyFrame&, const PointBodyFrame&) = default;
};

// A body frame and the rectangle, in the view's points, that its picture fills.
struct PointBodyLayout {
    PointBodyFrame frame;
    QRectF rect;
};

// Derives the body frame of one frame of the orb. `scale` is pixels per point of the picture.
PointBodyLayout pointBodyFrame(const PointFrameValues& values, const PointFrameColors& colors,
                               const PointGeometry& geometry, bool light, double scale);

// The scale at or just above `scale` at which the picture's whole number of pixels spans the body
// rectangle exactly, so that a picture scaled into the rectangle shows the disc at its true size
// (at a small scale, rounding the side up to an even number would otherwise shrink it a little).
double pointBodyFittedScale(const PointFrameValues& values, const PointGeometry& geometry,
                            double scale);
