#include "CoreGraphics/CGRoundRectCoverage.h"

namespace CGDetail {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// asin(x) for 0 <= x <= 1 as π/2 − √(1 − x) P(x), a polynomial fit within 2e-8 of it: a
// corner pixel's share takes four of these, and the library's asin costs several times more.
inline double QuickAsin(double x)
{
    double p = -0.0012624911;
    p = p * x + 0.0066700901;
    p = p * x - 0.0170881256;
    p = p * x + 0.0308918810;
    p = p * x - 0.0501743046;
    p = p * x + 0.0889789874;
    p = p * x - 0.2145988016;
    p = p * x + 1.5707963050;
    return kHalfPi - std::sqrt(1 - x) * p;
}

// OutsideQuarterDisc with `Precise` taking the library's asin (for large corners, whose pixels
// each hold a small share of the unit disc, so that the fit's error would show).
template <bool Precise>
inline double Outside(double u, double v)
{
    if (u * u + v * v <= 1)
        return 0;
    // The circle leaves the box through its top side at (s, v) and its right side at (u, t); the
    // disc's part of the box is the rectangle left of s, the sector between the two points and
    // the triangles they make with the origin.
    const double s = std::sqrt(std::max(0.0, 1 - v * v));
    const double t = std::sqrt(std::max(0.0, 1 - u * u));
    const double sector =
        Precise ? std::asin(u) + std::asin(v) - kHalfPi : QuickAsin(u) + QuickAsin(v) - kHalfPi;
    return u * v - 0.5 * (v * s + u * t + sector);
}

// How much of [a, a + 1] lies within [low, high].
inline double Overlap(double a, double low, double high)
{
    return std::max(0.0, std::min(a + 1, high) - std::max(a, low));
}

inline double Unit(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// Corner pixels whose share of the unit disc is at least this small keep the fit's error
// under a hundredth of a level.
constexpr double kQuickArea = 4096;

// Adds `sign` times the coverage of `f` to cov[0 .. count − 1], pixels [x0, x0 + count) of row y.
void AddFigure(const AxisRoundRect& f, double sign, int y, int x0, int count, double* cov)
{
    const double oy = Overlap(y, f.top, f.bottom);
    if (oy <= 0)
        return;
    const int from = std::max(x0, int(std::floor(f.left)));
    const int to = std::min(x0 + count, int(std::ceil(f.right)));
    for (int x = from; x < to; ++x)
        cov[x - x0] += sign * oy * Overlap(x, f.left, f.right);
    if (!(f.rx > 0 && f.ry > 0))
        return;
    const double overRx = 1 / f.rx, overRy = 1 / f.ry;
    const double area = sign * f.rx * f.ry;
    const bool precise = f.rx * f.ry > kQuickArea;
    // Each corner's box, and the row's and each column's span in it measured outward from the
    // ellipse's centre, in units of the semi-axes: [v0, v1] and [u0, u1].
    for (int vertical = 0; vertical < 2; ++vertical) {
        double v0, v1;
        if (vertical == 0) {
            const double cy = f.top + f.ry;
            v0 = Unit((cy - (y + 1)) * overRy);
            v1 = Unit((cy - y) * overRy);
        } else {
            const double cy = f.bottom - f.ry;
            v0 = Unit((y - cy) * overRy);
            v1 = Unit((y + 1 - cy) * overRy);
        }
        if (!(v1 > v0))
            continue;
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            const double low = horizontal == 0 ? f.left : f.right - f.rx;
            const double high = horizontal == 0 ? f.left + f.rx : f.right;
            const int first = std::max(x0, int(std::floor(low)));
            const int end = std::min(x0 + count, int(std::ceil(high)));
            const double cx = horizontal == 0 ? high : low;
            for (int x = first; x < end; ++x) {
                double u0, u1;
                if (horizontal == 0) {
                    u0 = Unit((cx - (x + 1)) * overRx);
                    u1 = Unit((cx - x) * overRx);
                } else {
                    u0 = Unit((x - cx) * overRx);
                    u1 = Unit((x + 1 - cx) * overRx);
                }
                if (!(u1 > u0))
                    continue;
                const double notch = precise ? Outside<true>(u1, v1) - Outside<true>(u0, v1) -
                                                   Outside<true>(u1, v0) + Outside<true>(u0, v0)
                                             : Outside<false>(u1, v1) - Outside<false>(u0, v1) -
                                                   Outside<false>(u1, v0) + Outside<false>(u0, v0);
                cov[x - x0] -= area * notch;
            }
        }
    }
}

} // namespace

double OutsideQuarterDisc(double u, double v)
{
    return Outside<true>(Unit(u), Unit(v));
}

bool RoundRectCoverage::Valid(const AxisRoundRect& shape)
{
    const double values[] = {shape.left, shape.top, shape.right, shape.bottom, shape.rx, shape.ry};
    for (double value : values)
        if (!(std::abs(value) < kMaxReach))
            return false;
    return shape.left <= shape.right && shape.top <= shape.bottom && shape.rx >= 0 &&
           shape.ry >= 0 && shape.rx <= (shape.right - shape.left) / 2 &&
           shape.ry <= (shape.bottom - shape.top) / 2;
}

bool RoundRectCoverage::PrepareFill(const AxisRoundRect& shape)
{
    return PrepareBand(shape, nullptr);
}

bool RoundRectCoverage::PrepareBand(const AxisRoundRect& outer, const AxisRoundRect* inner)
{
    if (!Valid(outer) || (inner && !Valid(*inner)))
        return false;
    mOuter = outer;
    mHasInner = inner != nullptr;
    if (inner)
        mInner = *inner;
    mLeft = int(std::floor(outer.left));
    mTop = int(std::floor(outer.top));
    mRight = int(std::ceil(outer.right));
    mBottom = int(std::ceil(outer.bottom));
    return true;
}

void RoundRectCoverage::CoverRow(int y, int x, int count, std::uint8_t* out) const
{
    double cov[kChunk];
    std::fill(cov, cov + count, 0.0);
    AddFigure(mOuter, 1, y, x, count, cov);
    if (mHasInner)
        AddFigure(mInner, -1, y, x, count, cov);
    for (int i = 0; i < count; ++i)
        out[i] = std::uint8_t(std::clamp(cov[i], 0.0, 1.0) * 255 + 0.5);
}

} // namespace CGDetail
