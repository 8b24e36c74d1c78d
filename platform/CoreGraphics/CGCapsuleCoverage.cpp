#include "CoreGraphics/CGCapsuleCoverage.h"

#include <array>

namespace CGDetail {

namespace {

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
    return true;
}

void CapsuleCoverage::CapColumn(int x, double end, double side, Column& column) const
{
    const double inverse = 1 / mHalf;
    const double lo = side < 0 ? -1.0 : 0.0, hi = side < 0 ? 0.0 : 1.0;
    const double p0 = std::clamp((x - end) * inverse, lo, hi);
    const double p1 = std::clamp((x + 1 - end) * inverse, lo, hi);
    column.cap = p0 < p1;
    if (column.cap) {
        column.s0 = {p0, HalfSegment(p0)};
        column.s1 = {p1, HalfSegment(p1)};
    }
}

CapsuleCoverage::RowSide CapsuleCoverage::RowSideAt(double y) const
{
    const double q = std::clamp((y - mY) / mHalf, -1.0, 1.0);
    const double end = std::sqrt(std::max(0.0, 1 - q * q));
    return {q, HalfSegment(q), end, HalfSegment(end)};
}

namespace {

double Overlap(double p, double lo, double hi)
{
    return std::max(0.0, std::min(p + 1, hi) - std::max(p, lo));
}

} // namespace

bool CapsuleCoverage::Columns(const QRect& clip, int& x0, int& y0, int& y1, int& count)
{
    const QRectF box = Bounds();
    const double left = std::max(box.left(), double(clip.left()));
    const double right = std::min(box.right(), double(clip.right()) + 1);
    const double top = std::max(box.top(), double(clip.top()));
    const double bottom = std::min(box.bottom(), double(clip.bottom()) + 1);
    if (!(left < right && top < bottom))
        return false;
    x0 = int(std::floor(left));
    const int x1 = int(std::ceil(right));
    y0 = int(std::floor(top));
    y1 = int(std::ceil(bottom));
    count = x1 - x0;
    if (mOverlaps.size() < std::size_t(count)) {
        mOverlaps.resize(std::size_t(count));
        mLeftCap.resize(std::size_t(count));
        mRightCap.resize(std::size_t(count));
        mCoverage.resize(std::size_t(count));
        mShares.resize(std::size_t(count));
    }
    const auto rows = std::size_t(y1 - y0);
    if (mRowSides.size() < rows + 1)
        mRowSides.resize(rows + 1);
    mTop = y0;
    for (std::size_t j = 0; j <= rows; ++j)
        mRowSides[j] = RowSideAt(y0 + int(j));
    for (int x = x0; x < x1; ++x)
        mOverlaps[std::size_t(x - x0)] = Overlap(x, mLeft, mRight);
    // Only the columns that reach into a cap take its areas.
    auto capColumns = [&](double from, double to, double end, double side, CapRange& range,
                          std::vector<Column>& columns) {
        range.first = std::clamp(int(std::floor(from)), x0, x1) - x0;
        range.end = std::clamp(int(std::ceil(to)), x0, x1) - x0;
        for (int i = range.first; i < range.end; ++i)
            CapColumn(x0 + i, end, side, columns[std::size_t(i)]);
    };
    capColumns(mLeft - mHalf, mLeft, mLeft, -1, mLeftRange, mLeftCap);
    capColumns(mRight, mRight + mHalf, mRight, 1, mRightRange, mRightCap);
    return true;
}

const std::uint8_t* CapsuleCoverage::CoverRow(int y, int count)
{
    const double height = Overlap(y, mY - mHalf, mY + mHalf);
    const RowSide& q0 = mRowSides[std::size_t(y - mTop)];
    const RowSide& q1 = mRowSides[std::size_t(y - mTop + 1)];
    const double area = mHalf * mHalf;
    double* const shares = mShares.data();
    for (std::size_t i = 0; i < std::size_t(count); ++i)
        shares[i] = mOverlaps[i] * height;
    for (int i = mLeftRange.first; i < mLeftRange.end; ++i)
        shares[i] += area * CapArea(mLeftCap[std::size_t(i)], q0, q1);
    for (int i = mRightRange.first; i < mRightRange.end; ++i)
        shares[i] += area * CapArea(mRightCap[std::size_t(i)], q0, q1);
    for (std::size_t i = 0; i < std::size_t(count); ++i)
        mCoverage[i] = std::uint8_t(std::clamp(shares[i], 0.0, 1.0) * 255 + 0.5);
    return mCoverage.data();
}

} // namespace CGDetail
