// The area of a pixel on the inside of a straight edge, against the area counted on a fine grid
// of sample points, for edges at every kind of slant and at every distance that matters.
#include "CoreGraphics/CGEdgeCoverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Fraction of an n × n grid of points over the unit pixel square (centred on 0) that lies inside
// the edge n · p <= −d.
double CountedArea(double d, double nx, double ny)
{
    constexpr int n = 400;
    int inside = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = (i + 0.5) / n - 0.5, y = (j + 0.5) / n - 0.5;
            inside += nx * x + ny * y <= -d;
        }
    return double(inside) / (n * n);
}

} // namespace

TEST(CGEdgeCoverage, IsTheAreaInsideAStraightEdgeAtAnySlant)
{
    // Axis-aligned (no ramp), slight slants (a ramp narrower than the floor and just wider),
    // every eighth of a turn between, and the diagonal, where the flat part vanishes.
    const double degrees[] = {0, 0.01, 0.5, 7, 22.5, 30, 45, 60, 90, 135, 200, 315};
    for (double angle : degrees) {
        const double nx = std::cos(angle * std::numbers::pi / 180);
        const double ny = std::sin(angle * std::numbers::pi / 180);
        for (double d = -0.9; d <= 0.9; d += 0.05) {
            SCOPED_TRACE(testing::Message() << angle << " degrees, d = " << d);
            const double expected = CountedArea(d, nx, ny);
            EXPECT_NEAR(CGDetail::EdgeCoverage(float(d), float(nx), float(ny)), expected, 3e-3);
            // The two sides of one edge share the pixel between them.
            EXPECT_NEAR(CGDetail::EdgeCoverage(float(d), float(nx), float(ny)) +
                            CGDetail::EdgeCoverage(float(-d), float(-nx), float(-ny)),
                        1.0, 1e-6);
        }
    }
}
