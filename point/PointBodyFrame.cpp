#include "PointBodyFrame.h"

#include <cmath>

namespace {
std::array<float, 3> floats(const PointRGB& c)
{
    return {float(c.r), float(c.g), float(c.b)};
}
}

std::array<float, 32> PointBodyFrame::uniforms() const
{
    return {centre[0], centre[1], radius, flow,  work,  energy, alive, shell,
            cool,      hold,      bloom,  working, light, flash, cueAngle, 0,
            a1[0],     a1[1],     a1[2],  0,     a2[0], a2[1],  a2[2], 0,
            a3[0],     a3[1],     a3[2],  0,     cue[0], cue[1], cue[2], cue[3]};
}

PointBodyLayout pointBodyFrame(const PointFrameValues& v, const PointFrameColors& colors,
                               const PointGeometry& geometry, bool light, double scale)
{
    // R already carries the breathing scale; dividing it out keeps the picture, and so its
    // render target, the same size while the orb breathes.
    const double half = 1.1 * geometry.R / v.scale;
    // The small allowance keeps products such as 4 × 11.000000000000002 from rounding up a pixel.
    int side = int(std::ceil(scale * 2 * half - 1e-9));
    if (side % 2 != 0)
        ++side;

    PointBodyLayout out;
    out.rect = QRectF(geometry.cx - half, geometry.cy - half, 2 * half, 2 * half);
    PointBodyFrame& f = out.frame;
    f.side = side;
    f.centre = {float(side) / 2, float(side) / 2};
    f.radius = float(geometry.R * scale);
    f.flow = float(v.flow);
    f.work = float(v.work);
    f.energy = float(v.energy);
    f.alive = float(v.alive);
    f.shell = float(v.shell);
    f.cool = float(v.cool);
    f.bloom = float(v.bloom);
    f.working = float(v.working);
    f.flash = float(v.flash);
    f.light = light ? 1.0f : 0.0f;
    // The drain shows only on an orb that can be held.
    const bool holds = v.state.kind() == PointState::Kind::running || v.state.isStarting();
    f.hold = holds ? float(v.hold) : 0.0f;
    // The drawing measures angles clockwise with y down, the shader counter-clockwise with y up.
    f.cueAngle = float(-pointCueAngle(v.state));
    f.a1 = floats(colors.a1);
    f.a2 = floats(colors.a2);
    f.a3 = floats(colors.a3);
    f.cue = {float(v.cueColor.r), float(v.cueColor.g), float(v.cueColor.b), float(0.5 * v.cue)};
    return out;
}

double pointBodyFittedScale(const PointFrameValues& v, const PointGeometry& geometry, double scale)
{
    const double span = 2 * 1.1 * geometry.R / v.scale;
    if (!(span > 0))
        return scale;
    int side = int(std::ceil(scale * span - 1e-9));
    if (side % 2 != 0)
        ++side;
    return side / span;
}
