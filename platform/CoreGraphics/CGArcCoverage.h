// Strokes of one circular arc, drawn without an outline: each pixel's coverage over the mark's box
// is worked out from where the pixel lies against the band's edges, which are known in closed
// form (two circles, two straight end lines, and for round caps two discs around the ends).
//
// The band is the annulus R − h <= ρ <= R + h cut by the lines from the centre through the two
// ends. With butt caps its coverage of a pixel is taken as the annulus' (the difference of two
// discs, each edge straight across the pixel: see CGEdgeCoverage.h) times the coverage of the half
// plane inside the nearer end line. With round caps the band is everything within h of the arc,
// and a pixel's coverage comes from its distance to the arc (to the circle within the arc's
// angles, to the nearer end beyond them) and the direction the arc lies in from it, as a straight
// strip of width 2h there. What this leaves out, and the bounds Prepare keeps it within:
// - each circle's bend within a pixel, about 1 / (8 r) of a pixel for an edge of radius r; the
//   inner edge is kept at a radius of kMinInnerRadius pixels and more;
// - where an end line crosses a circle within one pixel, the product of the two coverages stands
//   in for the corner's area (exact for a corner along the pixel axes, a few hundredths of a
//   pixel off at most otherwise);
// - the caps' discs are small (the pen's half width), so their edge's bend is larger: straight
//   across each pixel, a disc's pixels add up to π / 12 of a pixel more than its area whatever
//   its radius, so the discs are set in by 1 / (24 h) to keep it; below half a pixel of radius a
//   cap is taken as the half of a square of the disc's area beyond the end line;
// - the two ends are kept far enough apart that no pixel lies across both end lines.
// Arcs outside those bounds (small radii, thin short arcs, arcs that nearly close) are left to the
// outline road, which CGContext falls back to when Prepare says no.
#pragma once

#include "CoreGraphics/CGPath.h"

#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace CGDetail {

// The sweep, in radians, of the arc that CGContextAddArc and CGPathAddArc build from `start` to
// `end` in the given direction: at most a turn, negative clockwise (angles growing from the x
// axis towards the y axis are counter-clockwise).
double ArcSweep(double start, double end, bool clockwise);

// True, with the arc's centre, radius and sweep (the path's space), when `path` holds one arc
// that CGPathAddArc built into it while empty, with no transform, and nothing else.
bool LoneArcOf(CGPathRef path, double& x, double& y, double& radius, double& sweep);

// One arc in Qt pixel space: its centre, radius, the unit vectors from the centre to its start
// and end, and its sweep from the start (positive from the x axis towards the y axis).
struct ArcBand {
    double cx = 0, cy = 0, radius = 0;
    double startX = 1, startY = 0, endX = 1, endY = 0;
    double sweep = 0;
};

// The arc a context's current path holds alone, as CGContextAddArc built it into an empty path.
struct ArcMark {
    ArcBand band;
    // The path's element count right after the arc went in (any later element changes it); 0
    // when the path is not known to be one arc.
    int elements = 0;
};

// The smallest inner radius (pixels) of the band the closed form draws: the edge's bend then
// moves a pixel's coverage by at most about 1 / (8 × 3) of a pixel.
constexpr double kMinInnerRadius = 3.0;

class ArcCoverage {
public:
    // Sets up the stroke of `arc` by a pen of half width `halfWidth` pixels, with round caps or
    // butt caps. False when the arc is outside the bounds the closed form is kept to (see above).
    bool Prepare(const ArcBand& arc, double halfWidth, bool roundCaps);
    // The mark's box (Qt pixel space): it touches pixels within half a pixel's diagonal of it.
    const QRectF& Bounds() const { return mBounds; }
    // Calls row(y, x, count, coverage) for each row of the mark within `clip` that it covers.
    template <class Row>
    void Sweep(const QRect& clip, Row&& row);

private:
    // One straight edge's coverage set up for its unit normal, as EdgeCoverage works it out.
    struct Edge {
        float a = 1, b = 0, invA = 1, inv2ab = 0, flat = 0.5f, reach = 0.5f;
        void Set(float nx, float ny);
        float Inside(float d) const; // the pixel's area inside, d > 0 outside
    };
    struct Along;
    float Pixel(float px, float py) const;
    // Cuts the columns left .. right of row y of a large mark to those whose pixels the band can
    // reach: within the annulus, and (for arcs of up to a half turn) not beyond either end by
    // more than a cap and half a diagonal. False when none are left.
    bool RowSpan(int y, int& left, int& right) const;
    // The coverage bytes of `count` pixels of row y from column x into `out`, which has room
    // for `count` rounded up to four; `first` and `last` are narrowed to the blocks of four that
    // hold any coverage (first > last when none does).
    void CoverRow(int y, int x, int count, std::uint8_t* out, int& first, int& last) const;

    float mCx = 0, mCy = 0, mR = 0, mH = 0;
    float mNear2 = 0, mFar2 = 0; // squared reach of the annulus
    float mMidX = 1, mMidY = 0, mSide = 1;
    float mEndX[2] = {}, mEndY[2] = {};         // the ends, pixel space
    float mTangentX[2] = {}, mTangentY[2] = {}; // unit normals of the end lines, into the arc
    Edge mEndEdge[2];
    bool mRound = false;
    bool mHalfTurnAtMost = false; // the ends' outer half planes then hold no pixel of the band
    bool mLarge = false;          // worth cutting each row (see RowSpan)
    float mEndReach = 0;          // how far beyond an end line a pixel can still be covered
    float mOverTangentX[2] = {};  // 1 / the end lines' normals' x (0 when too small)
    bool mSquareCaps = false;     // round caps under half a pixel: discs as squares of their area
    bool mDistanceCaps = false;   // round caps of half a pixel and more: by distance to the arc
    float mSquareHalf = 0;
    float mCapRadius = 0; // the caps' discs, set in by their edges' bend (see Prepare)
    QRectF mBounds;
    std::vector<std::uint8_t> mRow;
};

inline void ArcCoverage::Edge::Set(float nx, float ny)
{
    const float ax = std::abs(nx), ay = std::abs(ny);
    a = std::max(ax, ay);
    b = std::max(std::min(ax, ay), 1.0f / 4096);
    invA = 1 / a;
    inv2ab = 1 / (2 * a * b);
    flat = 0.5f * (a - b);
    reach = 0.5f * (a + b);
}

inline float ArcCoverage::Edge::Inside(float d) const
{
    const float u = std::min(std::abs(d), reach);
    const float ramp = std::max(0.0f, u - flat);
    const float g = u * invA - ramp * ramp * inv2ab;
    return d <= 0 ? 0.5f + g : 0.5f - g;
}

// The coverage EdgeCoverage gives for an edge whose normal is along (x, y), of length `length`
// (not zero), set up with one division: with M and m the larger and smaller of |x| and |y|, the
// normal's a and b are M / length and m / length.
struct ArcCoverage::Along {
    float flat, reach, overA, overTwoAB;
    Along(float x, float y, float length)
    {
        const float ax = std::abs(x), ay = std::abs(y);
        const float big = std::max(std::max(ax, ay), 1e-6f);
        const float small = std::max(std::min(ax, ay), length * (1.0f / 4096));
        // q = 1 / (M m length): 1 / length is M m q, and 1 / (M m) is length q.
        const float q = 1 / (big * small * length);
        const float overLength = big * small * q;
        flat = 0.5f * (big - small) * overLength;
        reach = 0.5f * (big + small) * overLength;
        overA = length * length * small * q;
        overTwoAB = 0.5f * length * length * length * q;
    }
    float Inside(float d) const
    {
        const float u = std::min(std::abs(d), reach);
        const float ramp = std::max(0.0f, u - flat);
        const float g = u * overA - ramp * ramp * overTwoAB;
        return d <= 0 ? 0.5f + g : 0.5f - g;
    }
};

inline float ArcCoverage::Pixel(float px, float py) const
{
    const float vx = px - mCx, vy = py - mCy;
    const float rr = vx * vx + vy * vy;
    // Caps stay within the annulus too (their discs sit on the arc), so pixels a half diagonal
    // and more beyond it are not touched.
    if (rr <= mNear2 || rr >= mFar2)
        return 0;
    // The end on this pixel's side of the line from the centre through the arc's middle.
    const int i = mSide * (mMidX * vy - mMidY * vx) > 0 ? 1 : 0;
    const float along = mTangentX[i] * vx + mTangentY[i] * vy;
    if (mDistanceCaps && along < 0) {
        // Beyond the end: the distance to it.
        const float ex = px - mEndX[i], ey = py - mEndY[i];
        const float delta = std::sqrt(std::max(ex * ex + ey * ey, 1e-12f));
        const Along cap(ex, ey, delta);
        return cap.Inside(delta - mCapRadius) - cap.Inside(delta + mCapRadius);
    }
    const float rho = std::sqrt(rr);
    const Along radial(vx, vy, rho);
    const float d = rho - mR;
    const float annulus = radial.Inside(d - mH) - radial.Inside(d + mH);
    if (mDistanceCaps)
        return annulus;
    const float inside = mEndEdge[i].Inside(-along);
    if (!mSquareCaps || inside >= 1)
        return annulus * inside;
    auto overlap = [&](float t) {
        return std::clamp(std::min(t + mSquareHalf, 0.5f) - std::max(t - mSquareHalf, -0.5f), 0.0f,
                          1.0f);
    };
    const float disc = overlap(px - mEndX[i]) * overlap(py - mEndY[i]);
    return annulus * inside + disc * (1 - inside);
}

template <class Row>
void ArcCoverage::Sweep(const QRect& clip, Row&& row)
{
    // The pixels whose centres lie within half a diagonal of the mark's box.
    constexpr double reach = 0.70711 + 0.5;
    const int x0 = std::max(clip.left(), int(std::ceil(mBounds.left() - reach)));
    const int x1 = std::min(clip.right(), int(std::floor(mBounds.right() + reach - 1)));
    const int y0 = std::max(clip.top(), int(std::ceil(mBounds.top() - reach)));
    const int y1 = std::min(clip.bottom(), int(std::floor(mBounds.bottom() + reach - 1)));
    if (x0 > x1 || y0 > y1)
        return;
    const int width = x1 - x0 + 1;
    const auto room = std::size_t(width + 3) & ~std::size_t(3);
    if (mRow.size() < room)
        mRow.resize(room);
    std::uint8_t* out = mRow.data();
    for (int y = y0; y <= y1; ++y) {
        int left = x0, right = x1;
        if (mLarge && !RowSpan(y, left, right))
            continue;
        const int count = right - left + 1;
        int first = 0, last = count - 1;
        CoverRow(y, left, count, out, first, last);
        while (first <= last && out[first] == 0)
            ++first;
        while (last > first && out[last] == 0)
            --last;
        if (first <= last)
            row(y, left + first, last - first + 1, static_cast<const std::uint8_t*>(out + first));
    }
}

} // namespace CGDetail
