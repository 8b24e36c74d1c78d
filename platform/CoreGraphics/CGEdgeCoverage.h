// Coverage of a pixel by a figure whose edge is known in closed form (a circle, an ellipse, an
// arc's band): near the edge, the edge is taken as straight across the pixel, and the pixel's
// coverage is the exact area of its square on the inside of that straight edge. What is left out
// is the edge's bend within one pixel, which for a radius of r pixels moves a pixel's coverage by
// at most about 1 / (8 r) of the pixel: under a level and a half of 255 from r = 24 on, a few
// levels for the marks of a few pixels that halftone screens draw.
//
// The signed distance d is measured from the pixel's centre to the edge, positive outside the
// figure; (nx, ny) is the edge's unit normal there. Projected on the normal, the unit square's
// area spreads as a trapezoid: flat (height 1 / a) over |t| <= (a − b) / 2 and falling off as a
// ramp to |t| = (a + b) / 2, where a >= b are |nx| and |ny|. The area inside is that trapezoid's
// integral up to t = −d.
#pragma once

#include <algorithm>
#include <cmath>

namespace CGDetail {

// Below this, the ramp of the trapezoid is narrower than its effect on a byte of coverage
// (b / (8 a) of a pixel at most), and it is left out rather than divided by.
constexpr float kEdgeRampFloor = 1.0f / 4096;

// The area (0 .. 1) of the pixel square centred at the point whose signed distance to a
// straight edge is `d` (positive outside), on the inside of the edge with unit normal (nx, ny).
inline float EdgeCoverage(float d, float nx, float ny)
{
    const float ax = std::abs(nx), ay = std::abs(ny);
    const float a = std::max(ax, ay);
    const float b = std::max(std::min(ax, ay), kEdgeRampFloor);
    // u: how far the edge lies from the centre; g: the area between the centre's line and the
    // edge, which the half pixel on the centre's side gains or loses.
    const float u = std::min(std::abs(d), 0.5f * (a + b));
    const float ramp = std::max(0.0f, u - 0.5f * (a - b));
    const float g = u / a - ramp * ramp / (2 * a * b);
    return d <= 0 ? 0.5f + g : 0.5f - g;
}

} // namespace CGDetail
