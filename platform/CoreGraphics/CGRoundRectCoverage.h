// Rectangles along the pixel axes with quarter-ellipse corners, filled or stroked, with each
// pixel's coverage worked out as the exact area of its square inside the figure: no outline, no
// flattening, no sweep of edges.
//
// Such a figure is its rectangle less four corner notches (the part of each corner's box outside
// its quarter ellipse), so a pixel's coverage is the overlap of its square with the rectangle (a
// product of two overlaps along the axes) less its overlap with the notches, which only pixels
// across a corner's box have. Scaled to the unit circle, the notch's area in a box [0, u] x [0, v]
// measured outward from the ellipse's centre has a closed form (OutsideQuarterDisc), and a
// pixel's share is the four-corner difference of it.
//
// A round rectangle is a rectangle grown by a disc, so a pen of half width h stroking one whose
// corners are circles of radius r (in the space it is stroked in) covers the band between the
// rectangle grown by h (corners r + h) and shrunk by h (corners r − h, square corners once the
// pen is wider than the corner, nothing once it is wider than the figure): a band is the outer
// figure's coverage less the inner one's. A transform that only scales and moves keeps all of
// that, the circles turning into ellipses, which is how a pen in a scaled space is drawn too.
//
// Against the outline road, which flattens the same corners into chords, coverage differs only
// at the corners' pixels, by the chords' gap (a fraction of a level for the marks halftone screens
// draw).
#pragma once

#include "CoreGraphics/CGContext.h"

#include <QPainterPath>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace CGDetail {

// A rectangle along the pixel axes with quarter-ellipse corners (Qt pixel space): the corner
// semi-axes are 0 <= rx <= (right − left) / 2 and 0 <= ry <= (bottom − top) / 2; a zero gives
// square corners.
struct AxisRoundRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    double rx = 0, ry = 0;
};

// The area of the part of the box [0, u] x [0, v] (0 <= u, v <= 1) outside the unit disc.
double OutsideQuarterDisc(double u, double v);

// True, with the figure, when `path` (Qt pixel space) is one closed subpath that goes once round
// a rectangle along the pixel axes: straight pieces along its sides and, at each of its four
// corners, cubics that keep to one quarter ellipse (within a thousandth of its radii), all four of
// the same radii; as CGPathAddArcToPoint corners build it under a transform that only scales and
// moves. Points may stray from the figure by float rounding (a ten-thousandth of a pixel).
bool AxisRoundRectFromPath(const QPainterPath& path, AxisRoundRect& shape);

// `shape` grown by hx and hy pixels on every side (shrunk by negative ones), its corners with it
// (kept within half the figure and not below 0): a side of a pen's band.
AxisRoundRect Grown(const AxisRoundRect& shape, double hx, double hy);

// Where a figure's corners' boxes lie, for the narrow blocks that work out the corners' points
// as they go: the left and right boxes' columns [x0L, endL) and [x0R, endR), the top and bottom
// ones' rows [y0T, endT) and [y0B, endB), apart (endL <= x0R, endT <= y0B), and their ellipses'
// centres and reciprocal semi-axes.
struct CornerBoxes {
    int x0L, endL, x0R, endR, y0T, endT, y0B, endB;
    double cxL, cxR, cyT, cyB, overRx, overRy;
};

class RoundRectCoverage {
public:
    // How the coverage is worked out. Quick takes the corners' grid points in vector lanes and
    // small figures in one block of pixels (marks of a few pixels working out their corners'
    // points as the block is swept, without grids); Reference takes each grid point on its own
    // and every figure row by row. The two give the same bytes.
    enum class Road { Quick, Reference };

    // Prepares the fill of `shape`. False for figures the road does not take (sizes that are
    // not finite, corners larger than half the figure, figures beyond kMaxReach).
    bool PrepareFill(const AxisRoundRect& shape);
    // Prepares the band inside `outer` and outside `inner` (which lies within `outer`); without
    // `inner`, all of `outer`.
    bool PrepareBand(const AxisRoundRect& outer, const AxisRoundRect* inner,
                     Road road = Road::Quick);
    // Prepares the stroke of `shape` with a pen of half widths hx and hy (pixels): the figure
    // grown by them less the figure shrunk by them, or the grown figure alone where the pen
    // covers the inside.
    bool PrepareStroke(const AxisRoundRect& shape, double hx, double hy);
    // What the figure may cover (Qt pixel space).
    QRectF Bounds() const
    {
        return QRectF(mOuter.left, mOuter.top, mOuter.right - mOuter.left,
                      mOuter.bottom - mOuter.top);
    }
    // Calls row(y, x, count, coverage) with runs of coverage bytes (0..255) for the pixels of
    // `clip` the figure touches, row by row from the top; long stretches of nothing (a stroke's
    // hole) are left out of the runs. A sweep may make the grids the figure put off: one
    // figure is swept on one thread at a time.
    template <class Row>
    void Sweep(const QRect& clip, Row&& row) const;
    // Calls row(y, x, count, under, over) with runs of `under`'s coverage bytes and this
    // figure's, pixels [x, x + count) of row y, for the pixels of `clip` that either touches, row
    // by row from the top: the bytes the two figures' Sweeps hand out, for painting `under` and
    // then this figure in one pass (a pixel outside one figure's runs has its 0).
    template <class Row>
    void SweepOver(const RoundRectCoverage& under, const QRect& clip, Row&& row) const;

    // Figures reach no further than this from the origin (pixels), so that a pixel's offsets
    // keep their fractions.
    static constexpr double kMaxReach = 1 << 20;
    // The most pixels of a row worked out together.
    static constexpr int kChunk = 256;
    // Figures whose corners are gridded and that touch at most this many pixels are worked out
    // in one block rather than row by row.
    static constexpr int kMostBlock = 1024;
    // Blocks at most this many pixels across and down are worked out a whole row of lanes at a
    // time.
    static constexpr int kNarrow = 8, kNarrowRows = 16;

    // Corners across at most this many pixels each way have their notch's area at every pixel
    // corner worked out once, when the figure is prepared; larger ones row by row.
    static constexpr int kGridCells = 6;

private:
    // Points kept before and after the grids, for the lanes that run past a row's ends.
    static constexpr int kSparePoints = 8;
    // Set by Grid before anything reads them (left uninitialised: figures are prepared by the
    // ten thousand, and clearing them costs as much as working them out).
    struct CornerGrid {
        int x0, y0;  // the first pixel the corner's box touches
        int nx, ny;  // how many pixels it touches each way
        double sign; // + where the notch grows with x and y, − where with one of them
        int at;      // where its (nx + 1) x (ny + 1) points start in the grids
        int stride;  // from one row of its points to the next
    };
    struct Corners {
        bool gridded;
        CornerGrid grid[4];
        // Spare points, the four corners' grid points (the top corners' rows and then the bottom
        // ones') and spare points again.
        double g[kSparePoints + 4 * (kGridCells + 1) * (kGridCells + 1) + kSparePoints];
    };

    // Coverage bytes of pixels [x, x + count) of row y (count <= kChunk).
    void CoverRow(int y, int x, int count, std::uint8_t* out) const;
    // Coverage bytes of the block of pixels [x, x + columns) x [y, y + rows), row after row
    // (rows x columns <= kMostBlock; the figures' corners gridded). `out` holds kMostBlock bytes:
    // those past the block's may be written.
    void CoverBlock(int y, int x, int rows, int columns, std::uint8_t* out) const;
    // Calls row() with the runs of `bytes`, pixels [x, x + count) of row y.
    template <class Row>
    static void Runs(int y, int x, int count, const std::uint8_t* bytes, Row& row);
    // Runs of pixels that either `under` or `over` covers.
    template <class Row>
    static void PairRuns(int y, int x, int count, const std::uint8_t* under,
                         const std::uint8_t* over, Row& row);
    static void Grid(const AxisRoundRect& shape, Corners& corners, Road road);
    // True, with `boxes`, when `shape`'s corners would be gridded and their boxes keep apart.
    static bool Apart(const AxisRoundRect& shape, CornerBoxes& boxes);
    // PrepareBand's work.
    bool PrepareFigures(const AxisRoundRect& outer, const AxisRoundRect* inner, Road road);
    // Grids the figures' corners where that was put off (see mAsTheyGo).
    void EnsureGrids() const;

    AxisRoundRect mOuter, mInner;
    // Worked out when the figure is prepared, or when first needed where it takes its corners as
    // it goes.
    mutable Corners mOuterCorners, mInnerCorners;
    mutable bool mGridsPending = false;
    CornerBoxes mOuterBoxes, mInnerBoxes;
    bool mHasInner = false;
    // Both figures' corners are gridded (or square), so the figure may be taken in blocks.
    bool mBlocks = false;
    // The figure fits a narrow block and both figures' corners keep apart: narrow blocks work
    // out the corners' points as they go, and the grids are made only if a wider block or a row
    // asks for them.
    bool mAsTheyGo = false;
    // The whole pixels the figure touches: [mLeft, mRight) x [mTop, mBottom).
    int mLeft = 0, mTop = 0, mRight = 0, mBottom = 0;
};

// Calls `run(start, length)` for each run of [0, count) over which `covered(i)` holds.
// Stretches of this many uncovered pixels and more split a run: blending them would leave the
// pixels as they are, at a cost.
template <class Covered, class Run>
void CoveredRuns(int count, Covered&& covered, Run&& run)
{
    constexpr int kGap = 8;
    // Too few pixels to hold such a stretch between two covered ones: one run from the first
    // covered pixel to the last.
    if (count <= kGap + 1) {
        int start = 0, end = count;
        while (start < end && !covered(start))
            ++start;
        while (end > start && !covered(end - 1))
            --end;
        if (start < end)
            run(start, end - start);
        return;
    }
    int i = 0;
    while (i < count) {
        while (i < count && !covered(i))
            ++i;
        if (i == count)
            break;
        const int start = i;
        int end = ++i;
        while (i < count && i - end < kGap) {
            if (covered(i))
                end = i + 1;
            ++i;
        }
        run(start, end - start);
        i = end;
    }
}

// Rows of at most this many pixels are one run at most (see CoveredRuns), found from one word of
// their coverage bytes.
constexpr int kShortRow = 8;

// The bytes [0, kShortRow) at `bytes` as a word, byte i in bits [8i, 8i + 8): the row's bytes
// must be followed by enough readable ones to make up the word.
inline std::uint64_t ShortRowWord(const std::uint8_t* bytes)
{
    static_assert(std::endian::native == std::endian::little && kShortRow == 8);
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The run CoveredRuns finds in a row of `count` <= kShortRow pixels whose coverage bytes make
// `word` (see ShortRowWord; the bytes past `count` are not looked at): from the first covered
// pixel to the last. False where none is covered.
inline bool ShortRowRun(int count, std::uint64_t word, int& start, int& length)
{
    if (count < kShortRow)
        word &= (std::uint64_t(1) << 8 * count) - 1;
    if (word == 0)
        return false;
    start = std::countr_zero(word) / 8;
    length = (std::bit_width(word) + 7) / 8 - start;
    return true;
}

template <class Row>
void RoundRectCoverage::Runs(int y, int x, int count, const std::uint8_t* bytes, Row& row)
{
    if (count <= kShortRow) {
        int start, length;
        if (ShortRowRun(count, ShortRowWord(bytes), start, length))
            row(y, x + start, length, static_cast<const std::uint8_t*>(bytes + start));
        return;
    }
    CoveredRuns(
        count, [&](int i) { return bytes[i] != 0; },
        [&](int start, int length) {
            row(y, x + start, length, static_cast<const std::uint8_t*>(bytes + start));
        });
}

template <class Row>
void RoundRectCoverage::PairRuns(int y, int x, int count, const std::uint8_t* under,
                                 const std::uint8_t* over, Row& row)
{
    if (count <= kShortRow) {
        int start, length;
        if (ShortRowRun(count, ShortRowWord(under) | ShortRowWord(over), start, length))
            row(y, x + start, length, static_cast<const std::uint8_t*>(under + start),
                static_cast<const std::uint8_t*>(over + start));
        return;
    }
    CoveredRuns(
        count, [&](int i) { return (under[i] | over[i]) != 0; },
        [&](int start, int length) {
            row(y, x + start, length, static_cast<const std::uint8_t*>(under + start),
                static_cast<const std::uint8_t*>(over + start));
        });
}

template <class Row>
void RoundRectCoverage::SweepOver(const RoundRectCoverage& under, const QRect& clip,
                                  Row&& row) const
{
    const int top = std::max(clip.top(), std::min(mTop, under.mTop));
    const int bottom = std::min(clip.bottom() + 1, std::max(mBottom, under.mBottom));
    const int left = std::max(clip.left(), std::min(mLeft, under.mLeft));
    const int right = std::min(clip.right() + 1, std::max(mRight, under.mRight));
    if (left >= right || top >= bottom)
        return;
    // Each figure's bytes are the same whether its pixels are worked out in a block or by rows,
    // and whatever the block's extent.
    if (mBlocks && under.mBlocks && right - left <= kMostBlock &&
        bottom - top <= kMostBlock / (right - left)) {
        // Room past the last row for its word (see ShortRowWord), the bytes there cleared.
        alignas(16) std::uint8_t below[kMostBlock + kShortRow], above[kMostBlock + kShortRow];
        const int columns = right - left;
        under.CoverBlock(top, left, bottom - top, columns, below);
        CoverBlock(top, left, bottom - top, columns, above);
        std::memset(below + (bottom - top) * columns, 0, kShortRow);
        std::memset(above + (bottom - top) * columns, 0, kShortRow);
        for (int y = top; y < bottom; ++y)
            PairRuns(y, left, columns, below + (y - top) * columns, above + (y - top) * columns,
                     row);
        return;
    }
    alignas(16) std::uint8_t below[kChunk + kShortRow], above[kChunk + kShortRow];
    std::memset(below + std::min(kChunk, right - left), 0, kShortRow);
    std::memset(above + std::min(kChunk, right - left), 0, kShortRow);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; x += kChunk) {
            const int count = std::min(kChunk, right - x);
            under.CoverRow(y, x, count, below);
            CoverRow(y, x, count, above);
            PairRuns(y, x, count, below, above, row);
        }
}

template <class Row>
void RoundRectCoverage::Sweep(const QRect& clip, Row&& row) const
{
    const int top = std::max(clip.top(), mTop);
    const int bottom = std::min(clip.bottom() + 1, mBottom);
    const int left = std::max(clip.left(), mLeft);
    const int right = std::min(clip.right() + 1, mRight);
    if (left >= right || top >= bottom)
        return;
    if (mBlocks && right - left <= kMostBlock && bottom - top <= kMostBlock / (right - left)) {
        // Room past the last row for its word (see ShortRowWord), the bytes there cleared.
        alignas(16) std::uint8_t block[kMostBlock + kShortRow];
        const int columns = right - left;
        CoverBlock(top, left, bottom - top, columns, block);
        std::memset(block + (bottom - top) * columns, 0, kShortRow);
        for (int y = top; y < bottom; ++y)
            Runs(y, left, columns, block + (y - top) * columns, row);
        return;
    }
    alignas(16) std::uint8_t bytes[kChunk + kShortRow];
    std::memset(bytes + std::min(kChunk, right - left), 0, kShortRow);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; x += kChunk) {
            const int count = std::min(kChunk, right - x);
            CoverRow(y, x, count, bytes);
            Runs(y, x, count, bytes, row);
        }
}

} // namespace CGDetail

// Paints the round rectangle that a move to the middle of the right side of `rect`, four
// CGPathAddArcToPoint corners of `radius` and a close build, in the user space that `place`
// concatenated to the CTM gives, without building the path and without changing the state: filled
// (kCGPathFill), stroked with a pen `lineWidth` wide in that space (kCGPathStroke), or both, fill
// first (kCGPathFillStroke), in the state's colours. The current path is emptied, as beginning the
// path and painting it would. The bytes are those of that path filled and stroked, within the
// corners' anti-aliasing (see CGDetail::RoundRectCoverage).
//
// False, having done nothing, where the path must be built: recording and QPainter contexts,
// transforms that turn, clips and soft masks that the direct road leaves to QPainter, other modes,
// and rects narrower or lower than two radii (whose arcs double back).
bool CGContextPaintRoundRectDirect(CGContextRef context, CGAffineTransform place, CGRect rect,
                                   CGFloat radius, CGPathDrawingMode mode, CGFloat lineWidth);
