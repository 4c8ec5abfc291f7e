#pragma once

#include "PointRGB.h"
#include "PointState.h"

#include <array>
#include <optional>

// Everything one drawn frame of the orb depends on, as the motion computes it for one instant.
// An aggregate: PointFrameValues{.state = s, .energy = 0.5} leaves every other field at its default.
struct PointFrameValues {
    PointState state;
    double energy = 0;
    double alive = 0;
    double shell = 1;
    double cool = 0;
    double halo = 0;
    double run = 0;
    double change = 0;
    double cue = 0;
    double working = 0;
    double hold = 0;
    std::array<double, 6> seg{};
    std::array<std::optional<double>, 6> lockAge{};
    double bloom = -1;
    double flash = 0;
    double scale = 1;
    double offset = 0;
    double pressAge = -1;
    double stoppedAge = -1;
    double stepAge = 0;
    double stateAge = 0;
    double flow = 37;
    double work = 0;
    double breath = 1;
    PointRGB cueColor{1.0, 0.69, 0.2};
};

// Where in its square the orb of one frame stands and how large it is.
struct PointGeometry {
    double size = 0;
    double cx = 0;
    double cy = 0;
    double R = 0;

    // Scale relative to the 360-point orb, for line widths and distances.
    double k() const { return size / 360.0; }
};
