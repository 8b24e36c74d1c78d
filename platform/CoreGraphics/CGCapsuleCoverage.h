// Strokes of one straight segment along a pixel row with round caps, drawn without an outline:
// the mark is a capsule, the rectangle the pen sweeps between the ends plus a disc round each
// end, and each pixel's coverage is the area of its square inside it, worked out in closed form.
//
// The rectangle and the two half discs beyond the end lines do not overlap, so a pixel's share is
// the sum of three areas: its overlap with the rectangle (the product of a horizontal and a
// vertical overlap, as a rectangle fill takes it), and its overlap with each half disc, by
// inclusion and exclusion of the disc's areas below and left of the corners of the pixel's square
// cut at the end line. The one approximation is the disc's segment area, read from a table with
// linear steps (within about 1e-4 of a pixel for the pens of a few pixels that marks use). The
// outline road, which the platform's stroker stands for, draws the caps as polygons that keep the
// discs' areas: the two differ by a few levels at the caps' edges, nowhere else.
#pragma once

#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace CGDetail {

class CapsuleCoverage {
public:
    // Sets up the stroke of the segment from (x0, y) to (x1, y) (Qt pixel space) by a pen of half
    // width `half` pixels with round caps. False when the segment has no length, the pen no width,
    // or a value is not finite.
    bool Prepare(double x0, double x1, double y, double half);
    // The mark's box (Qt pixel space).
    QRectF Bounds() const
    {
        return QRectF(QPointF(mLeft - mHalf, mY - mHalf), QPointF(mRight + mHalf, mY + mHalf));
    }
    // Calls row(y, x, count, coverage) for each row of the mark within `clip`.
    template <class Row>
    void Sweep(const QRect& clip, Row&& row)
    {
        SweepWith<false>(clip, row);
    }
    // The same bytes as Sweep, each cap pixel's four corner areas worked out on their own rather
    // than shared with its neighbours: the plain form Sweep must agree with.
    template <class Row>
    void SweepEachPixel(const QRect& clip, Row&& row)
    {
        SweepWith<true>(clip, row);
    }

private:
    // The disc's area over x in [0, t] for y >= 0 (t in [-1, 1]), by table.
    static double HalfSegment(double t);

    // One side of a pixel's square in a cap's unit disc: the coordinate and its HalfSegment.
    struct Side {
        double at, half;
    };
    // A horizontal side also keeps where the disc's chord along it ends and that end's
    // HalfSegment.
    struct RowSide {
        double at, half, end, endHalf;
    };
    // The area of the unit disc where x >= |p| and y >= |q|.
    static double Corner(const Side& p, const RowSide& q)
    {
        // The corner lies outside the disc where it is beyond the chord's end along the row.
        const double x = std::abs(p.at), y = std::abs(q.at);
        if (x >= q.end)
            return 0;
        return q.endHalf - std::abs(p.half) - y * (q.end - x);
    }
    // The area of the unit disc where x <= p and y <= q, from the corner beyond (p, q) by the
    // disc's symmetries (the area where x <= t is pi / 2 + 2 HalfSegment(t)).
    static double Quadrant(const Side& p, const RowSide& q)
    {
        constexpr double kHalfPi = 1.5707963267948966;
        if (p.at >= 0 && q.at >= 0)
            return 2 * (p.half + q.half) + Corner(p, q);
        if (p.at < 0 && q.at >= 0)
            return kHalfPi + 2 * p.half - Corner(p, q);
        if (p.at >= 0)
            return kHalfPi + 2 * q.half - Corner(p, q);
        return Corner(p, q);
    }
    // The columns, from the first one, that reach towards a cap, and the pixel sides between
    // them (first to end, end included) in the cap's unit disc, cut at the end line: a column
    // whose two sides are the same lies outside the cap. With the corner areas (Quadrant) of
    // every side against every row's side, row by row, each shared by the four pixels round it.
    struct Cap {
        int first = 0, end = 0;
        std::vector<Side> sides;
        std::vector<double> quadrants;
    };
    // Sets up the sides of `cap` for the columns from `from` to `to` of the cap whose end line
    // lies at `end`, the cap lying beyond it on the side `side` (-1 left, +1 right), and with
    // `quadrants` its corner areas for the rows of the mark.
    template <int side>
    void CapSides(int x0, int x1, double from, double to, double end, Cap& cap, bool quadrants);
    // The corner areas of `sides` sides against every row's side, row by row, into `out`: the
    // values Quadrant gives, with the same arithmetic, the `negatives` sides with at < 0 first;
    // either count a std::size_t or a std::integral_constant.
    template <class Negatives, class Sides>
    void QuadrantRows(const Side* side, Negatives negatives, Sides sides, double* out);
    // The row side at `q` in the cap's unit disc (q in [-1, 1]).
    static RowSide RowSideOf(double q);
    // Sets up the columns of the mark's pixels within `clip`: the first column, the rows (y0 to
    // y1, y1 excluded) and the pixels per row; false when none lie within it.
    bool Columns(const QRect& clip, int& x0, int& y0, int& y1, int& count, bool quadrants);
    // The coverage of `count` pixels of row y from the first column, the caps' areas from the
    // shared corner areas or, `eachPixel`, worked out per pixel.
    template <bool eachPixel>
    const std::uint8_t* CoverRow(int y, int count);
    // Sweep, or (eachPixel) SweepEachPixel.
    template <bool eachPixel, class Row>
    void SweepWith(const QRect& clip, Row&& row);

    double mLeft = 0, mRight = 0, mY = 0, mHalf = 0;
    double mInverse = 0; // 1 / mHalf
    Cap mLeftCap, mRightCap;
    std::vector<RowSide> mRowSides; // the rows' sides, from the first row's top
    std::size_t mRowSideCount = 0;  // how many of them the mark has
    int mTop = 0;                   // the first row
    // The centre line and pen the row sides were worked out for: marks along one row of a
    // screen share them, and with the same rows their row sides too.
    double mRowsY = 0, mRowsHalf = 0;
    std::vector<double> mOverlaps, mShares;
    std::vector<std::uint8_t> mCoverage;
};

template <bool eachPixel, class Row>
void CapsuleCoverage::SweepWith(const QRect& clip, Row&& row)
{
    int x0, y0, y1, count;
    if (!Columns(clip, x0, y0, y1, count, !eachPixel))
        return;
    for (int y = y0; y < y1; ++y)
        row(y, x0, count, CoverRow<eachPixel>(y, count));
}

} // namespace CGDetail
