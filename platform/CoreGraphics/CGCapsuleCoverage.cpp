#include "CoreGraphics/CGCapsuleCoverage.h"

#include "CoreGraphics/CGWholePixels.h"

#include <array>
#include <type_traits>

namespace CGDetail {

namespace {

// Calls f with the count of a cap's sides: as a count known at compile time for the two to five
// sides of a fine screen's caps, whose loops then unroll, else as the plain number.
template <class F>
void WithCapSides(std::size_t sides, F&& f)
{
    using std::integral_constant;
    switch (sides) {
    case 2:
        return f(integral_constant<std::size_t, 2>());
    case 3:
        return f(integral_constant<std::size_t, 3>());
    case 4:
        return f(integral_constant<std::size_t, 4>());
    case 5:
        return f(integral_constant<std::size_t, 5>());
    default:
        return f(sides);
    }
}

// (t sqrt(1 - t^2) + asin t) / 2 at even steps of t over [0, 1]: linear steps between them are
// off by at most about 2e-5 of the unit disc, where the curve turns steepest (next to t = 1).
constexpr int kHalfSteps = 2048;
const std::array<double, kHalfSteps + 2> kHalfTable = [] {
    std::array<double, kHalfSteps + 2> h{};
    for (int i = 0; i <= kHalfSteps; ++i) {
        const double s = double(i) / kHalfSteps;
        h[std::size_t(i)] = (s * std::sqrt(1 - s * s) + std::asin(s)) / 2;
    }
    h[kHalfSteps + 1] = h[kHalfSteps];
    return h;
}();

} // namespace

inline double CapsuleCoverage::HalfSegment(double t)
{
    const double at = std::min(std::abs(t), 1.0) * kHalfSteps;
    const int i = int(at);
    const double f = at - i;
    const double value = kHalfTable[std::size_t(i)] +
                         f * (kHalfTable[std::size_t(i) + 1] - kHalfTable[std::size_t(i)]);
    return t < 0 ? -value : value;
}

bool CapsuleCoverage::Prepare(double x0, double x1, double y, double half)
{
    // Beyond this the pixel columns' coordinates would lose the fraction a coverage level needs.
    constexpr double kLimit = 1 << 20;
    if (!(std::abs(x0) < kLimit && std::abs(x1) < kLimit && std::abs(y) < kLimit && half > 0 &&
          half < kLimit && x0 != x1))
        return false;
    mLeft = std::min(x0, x1);
    mRight = std::max(x0, x1);
    mY = y;
    mHalf = half;
    mInverse = 1 / half;
    return true;
}

template <int side>
void CapsuleCoverage::CapSides(int x0, int x1, double from, double to, double end, Cap& cap,
                               bool quadrants)
{
    cap.first = std::clamp(FloorInt(from), x0, x1) - x0;
    cap.end = std::clamp(CeilInt(to), x0, x1) - x0;
    if (cap.first >= cap.end)
        return;
    constexpr double lo = side < 0 ? -1.0 : 0.0, hi = side < 0 ? 0.0 : 1.0;
    const auto sides = std::size_t(cap.end - cap.first + 1);
    if (cap.sides.size() < sides)
        cap.sides.resize(sides);
    if (!quadrants) {
        for (std::size_t e = 0; e < sides; ++e) {
            const double p = std::clamp((x0 + cap.first + int(e) - end) * mInverse, lo, hi);
            cap.sides[e] = {p, HalfSegment(p)};
        }
        return;
    }
    // The sides beyond the disc and the end line's are clamped to -1, 0 or +1, whose
    // HalfSegment is the table's end with the side's sign (t times it, 0 for t = 0): the same
    // value the look-up gives there, without it.
    const double end1 = kHalfTable[kHalfSteps];
    Side* const out = cap.sides.data();
    const int column = x0 + cap.first;
    auto fill = [&](auto count) {
        for (std::size_t e = 0; e < count; ++e) {
            const double p = (column + int(e) - end) * mInverse;
            if (p <= lo)
                out[e] = {lo, lo * end1};
            else if (p >= hi)
                out[e] = {hi, hi * end1};
            else
                out[e] = {p, HalfSegment(p)};
        }
    };
    const std::size_t rows = mRowSideCount;
    if (cap.quadrants.size() < rows * sides)
        cap.quadrants.resize(rows * sides);
    double* const quadrantRows = cap.quadrants.data();
    // The caps of a fine screen's marks have two to five sides: those take counts known here,
    // whose loops unroll, and each side its own test of where it lies, which holds from cap to
    // cap. The sides run left to right and each row takes two plain runs of one of Quadrant's
    // cases, those with at < 0 first, rather than a branch per node on the signs. A right
    // cap's sides are clamped to [0, 1], none negative; a left cap's to [-1, 0], all but the
    // last negative (the columns before the end line's lie left of it), and the last too where
    // the clip ends the columns before the end line.
    WithCapSides(sides, [&](auto count) {
        using std::integral_constant;
        using Count = decltype(count);
        fill(count);
        if constexpr (std::is_same_v<Count, std::size_t>) {
            std::size_t negatives = 0;
            while (negatives < sides && out[negatives].at < 0)
                ++negatives;
            QuadrantRows(out, negatives, sides, quadrantRows);
        } else if constexpr (side > 0) {
            QuadrantRows(out, integral_constant<std::size_t, 0>(), count, quadrantRows);
        } else if (!(out[Count::value - 1].at < 0)) {
            QuadrantRows(out, integral_constant<std::size_t, Count::value - 1>(), count,
                         quadrantRows);
        } else {
            QuadrantRows(out, count, count, quadrantRows);
        }
    });
}

template <class Negatives, class Sides>
void CapsuleCoverage::QuadrantRows(const Side* side, Negatives negatives, Sides sides, double* out)
{
    constexpr double kHalfPi = 1.5707963267948966;
    const std::size_t rows = mRowSideCount;
    for (std::size_t j = 0; j < rows; ++j, out += sides) {
        const RowSide& q = mRowSides[j];
        // A row side on the disc's edge (the box's top or bottom, |q| = 1) has no corner inside
        // the disc: Corner is nought at every node.
        if (q.end == 0) {
            if (q.at >= 0) {
                for (std::size_t e = 0; e < negatives; ++e)
                    out[e] = kHalfPi + 2 * side[e].half - 0.0;
                for (std::size_t e = negatives; e < sides; ++e)
                    out[e] = 2 * (side[e].half + q.half) + 0.0;
            } else {
                for (std::size_t e = 0; e < negatives; ++e)
                    out[e] = 0.0;
                const double below = kHalfPi + 2 * q.half;
                for (std::size_t e = negatives; e < sides; ++e)
                    out[e] = below - 0.0;
            }
            continue;
        }
        if (q.at >= 0) {
            for (std::size_t e = 0; e < negatives; ++e)
                out[e] = kHalfPi + 2 * side[e].half - Corner(side[e], q);
            for (std::size_t e = negatives; e < sides; ++e)
                out[e] = 2 * (side[e].half + q.half) + Corner(side[e], q);
        } else {
            for (std::size_t e = 0; e < negatives; ++e)
                out[e] = Corner(side[e], q);
            const double below = kHalfPi + 2 * q.half;
            for (std::size_t e = negatives; e < sides; ++e)
                out[e] = below - Corner(side[e], q);
        }
    }
}

inline CapsuleCoverage::RowSide CapsuleCoverage::RowSideOf(double q)
{
    // The box's top and bottom sides lie on the disc's edge (q = -1, +1), where the chord has
    // no length: HalfSegment(q) there is the table's end, and the chord's end is 0.
    if (std::abs(q) == 1)
        return {q, q * kHalfTable[kHalfSteps], 0.0, 0.0};
    // The chord's end e = sqrt(1 - q^2) and |q| are each other's sines' cosines, so their
    // HalfSegments add up to |q| e + pi / 4: one look-up for the two.
    constexpr double kQuarterPi = 0.78539816339744831;
    const double end = std::sqrt(std::max(0.0, 1 - q * q));
    const double half = HalfSegment(q);
    return {q, half, end, std::abs(q) * end - std::abs(half) + kQuarterPi};
}

namespace {

double Overlap(double p, double lo, double hi)
{
    return std::max(0.0, std::min(p + 1, hi) - std::max(p, lo));
}

} // namespace

bool CapsuleCoverage::Columns(const QRect& clip, int& x0, int& y0, int& y1, int& count,
                              bool quadrants)
{
    const QRectF box = Bounds();
    const double left = std::max(box.left(), double(clip.left()));
    const double right = std::min(box.right(), double(clip.right()) + 1);
    const double top = std::max(box.top(), double(clip.top()));
    const double bottom = std::min(box.bottom(), double(clip.bottom()) + 1);
    if (!(left < right && top < bottom))
        return false;
    x0 = FloorInt(left);
    const int x1 = CeilInt(right);
    y0 = FloorInt(top);
    y1 = CeilInt(bottom);
    count = x1 - x0;
    if (mOverlaps.size() < std::size_t(count)) {
        mOverlaps.resize(std::size_t(count));
        mCoverage.resize(std::size_t(count));
        mShares.resize(std::size_t(count));
    }
    // The caps' corner areas are laid out by the mark's row sides, as many as its rows need; the
    // room for them is kept from mark to mark.
    const auto rows = std::size_t(y1 - y0);
    // The shared road keeps the row sides of the last mark when this one's are the same; the
    // plain road works them out every time.
    if (!(quadrants && mTop == y0 && mRowSideCount == rows + 1 && mRowsY == mY &&
          mRowsHalf == mHalf)) {
        mRowSideCount = rows + 1;
        if (mRowSides.size() < mRowSideCount)
            mRowSides.resize(mRowSideCount);
        mTop = y0;
        mRowsY = mY;
        mRowsHalf = mHalf;
        for (std::size_t j = 0; j <= rows; ++j)
            mRowSides[j] = RowSideOf(std::clamp((y0 + int(j) - mY) * mInverse, -1.0, 1.0));
    }
    for (int x = x0; x < x1; ++x)
        mOverlaps[std::size_t(x - x0)] = Overlap(x, mLeft, mRight);
    // Only the columns that reach into a cap take its areas.
    CapSides<-1>(x0, x1, mLeft - mHalf, mLeft, mLeft, mLeftCap, quadrants);
    CapSides<1>(x0, x1, mRight, mRight + mHalf, mRight, mRightCap, quadrants);
    return true;
}

template <bool eachPixel>
const std::uint8_t* CapsuleCoverage::CoverRow(int y, int count)
{
    const double height = Overlap(y, mY - mHalf, mY + mHalf);
    const auto j = std::size_t(y - mTop);
    const RowSide& q0 = mRowSides[j];
    const RowSide& q1 = mRowSides[j + 1];
    const double area = mHalf * mHalf;
    // The rows' buffers are held in locals: the bytes written would otherwise have the members
    // read again after every one.
    double* const shares = mShares.data();
    const double* const overlaps = mOverlaps.data();
    std::uint8_t* const coverage = mCoverage.data();
    for (std::size_t i = 0; i < std::size_t(count); ++i)
        shares[i] = overlaps[i] * height;
    // A pixel's cap area is its square's corner areas added up by inclusion and exclusion, in the
    // same order whether they are shared or worked out again, for the same bytes.
    auto addCap = [&](const Cap& cap) {
        const auto columns = std::size_t(cap.end - cap.first);
        const double* const above = cap.quadrants.data() + j * (columns + 1);
        const double* const below = above + columns + 1;
        const Side* const side = cap.sides.data();
        double* const share = shares + cap.first;
        for (std::size_t e = 0; e < columns; ++e) {
            double capArea;
            if constexpr (eachPixel) {
                const Side &s0 = side[e], &s1 = side[e + 1];
                if (!(s0.at < s1.at))
                    continue;
                capArea = Quadrant(s1, q1) - Quadrant(s0, q1) - Quadrant(s1, q0) + Quadrant(s0, q0);
            } else {
                // A column outside the cap has two sides the same, and so the same corners:
                // its area comes to +0, which leaves its share as it is.
                capArea = below[e + 1] - below[e] - above[e + 1] + above[e];
            }
            share[e] += area * capArea;
        }
    };
    if (mLeftCap.first < mLeftCap.end)
        addCap(mLeftCap);
    if (mRightCap.first < mRightCap.end)
        addCap(mRightCap);
    for (std::size_t i = 0; i < std::size_t(count); ++i)
        coverage[i] = std::uint8_t(std::clamp(shares[i], 0.0, 1.0) * 255 + 0.5);
    return coverage;
}

template const std::uint8_t* CapsuleCoverage::CoverRow<false>(int, int);
template const std::uint8_t* CapsuleCoverage::CoverRow<true>(int, int);

} // namespace CGDetail
