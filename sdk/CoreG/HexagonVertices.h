// The regular hexagon fitted to a box, flat (a side at the bottom) or pointy (a vertex at the
// bottom), centred on the origin.
#pragma once

#include "CoreG/CoreGeometry.h"
#include "CoreGraphics/CGPath.h"

namespace CoreGraphics {

class HexagonVertices {
public:
    // The side s is half the box width. Flat: spans the full width, height 2R, centred
    // vertically. Pointy: height 2s (the box width) from the bottom of the box, width 2R.
    HexagonVertices(const CoreGeometry::size_2D& size, bool pointy);

    void CalculateVerticesForSize(const CoreGeometry::size_2D& size, bool pointy);

    // s × sin 30° and s × cos 30°.
    float CalculateH() const;
    float CalculateR() const;

    const CoreGeometry::point_2D& Vertex(int i) const { return vertex[i]; }

    // A new closed path (released by the caller) through the six vertices; null with a verify
    // report when no path could be made.
    CGPathRef AsCGPathRef(const CoreGeometry::point_2D& offset = CoreGeometry::point_2D()) const;

    float s = 0; // side length
    float H = 0; // half side
    float R = 0; // half height of the flat hexagon
    float x = 0; // start point (vertex 0)
    float y = 0;

private:
    CoreGeometry::point_2D vertex[6];
};

} // namespace CoreGraphics
