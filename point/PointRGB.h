#pragma once

// A colour of the point: red, green and blue in the sRGB space, nominally 0 … 1. Values may stray
// outside while colours are mixed; they are clamped where a colour is finally made.
struct PointRGB {
    double r = 0;
    double g = 0;
    double b = 0;

    friend bool operator==(const PointRGB&, const PointRGB&) = default;
};
