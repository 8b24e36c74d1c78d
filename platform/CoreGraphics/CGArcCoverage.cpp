#include "CoreGraphics/CGArcCoverage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

namespace CGDetail {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Half a pixel's diagonal: how far from a pixel's centre an edge can still cut the pixel.
constexpr double kReach = 0.70711;

} // namespace

double ArcSweep(double start, double end, bool clockwise)
{
    constexpr double kTurn = 2 * kPi;
    // Angles arrive as floats: a turn given as 2π in float is a little more than 2π, and an
    // end angle one float step from the start (modulo a turn) means the same point.
    constexpr double kSameAngle = 1e-5;
    // The sweep in the chosen direction, as a magnitude in [0, 2π].
    double delta = clockwise ? start - end : end - start;
    if (delta >= kTurn) {
        delta = kTurn;
    } else if (delta >= kSameAngle) {
        // Already within a turn: fmod would give it back unchanged.
    } else {
        delta = std::fmod(delta, kTurn);
        if (std::fabs(delta) < kSameAngle)
            delta = 0;
        else if (delta < 0)
            delta += kTurn;
    }
    return clockwise ? -delta : delta;
}

bool ArcCoverage::Prepare(const ArcBand& arc, double halfWidth, bool roundCaps)
{
    const double r = arc.radius, h = halfWidth;
    if (!(std::isfinite(arc.cx) && std::isfinite(arc.cy) && std::isfinite(arc.sweep) &&
          std::isfinite(r) && std::isfinite(h) && h > 0))
        return false;
    const double alpha = std::abs(arc.sweep) / 2;
    if (!(alpha > 0 && alpha < kPi) || r - h < kMinInnerRadius)
        return false;
    // Pixels are worked out in floats relative to the centre: within this reach of the origin
    // they keep a thousandth of a pixel.
    constexpr double kFloatReach = 8192;
    if (std::abs(arc.cx) + r + h > kFloatReach || std::abs(arc.cy) + r + h > kFloatReach)
        return false;
    // The middle of the arc, and the cosine and sine of its half sweep: from the sum of the two
    // end vectors (2 cos α along the middle) while that is long enough to divide by.
    const double side = arc.sweep > 0 ? 1 : -1;
    const double sumX = arc.startX + arc.endX, sumY = arc.startY + arc.endY;
    const double sum = std::sqrt(sumX * sumX + sumY * sumY);
    double midX, midY, cosAlpha, sinAlpha;
    if (sum >= 0.5) {
        const double toMid = alpha < kPi / 2 ? 1 / sum : -1 / sum;
        midX = sumX * toMid;
        midY = sumY * toMid;
        cosAlpha = alpha < kPi / 2 ? sum / 2 : -sum / 2;
        sinAlpha = std::sqrt(std::max(0.0, 1 - cosAlpha * cosAlpha));
    } else {
        cosAlpha = std::cos(alpha);
        sinAlpha = std::sin(alpha);
        midX = arc.startX * cosAlpha - side * arc.startY * sinAlpha;
        midY = arc.startY * cosAlpha + side * arc.startX * sinAlpha;
    }
    // No pixel of the band may reach across both end lines: where the band's pixels come
    // nearest the centre, the lines are that far from the middle line (and, past a half turn,
    // from the line through the gap).
    if ((r - h - kReach) * sinAlpha < kReach)
        return false;
    // Round caps past a half turn: each cap's disc must stay on its own side of the gap.
    if (roundCaps && alpha > kPi / 2 && r * sinAlpha < h + kReach)
        return false;

    mCx = float(arc.cx);
    mCy = float(arc.cy);
    mR = float(r);
    mH = float(h);
    const double near = r - h - kReach, far = r + h + kReach;
    mNear2 = near > 0 ? float(near * near) : 0.0f;
    mFar2 = float(far * far);
    mMidX = float(midX);
    mMidY = float(midY);
    mSide = float(side);
    mRound = roundCaps;
    mHalfTurnAtMost = alpha <= kPi / 2;
    mEndReach = float((roundCaps ? h : 0) + kReach);
    mSquareCaps = roundCaps && h < 0.5;
    mDistanceCaps = roundCaps && !mSquareCaps;
    // Straight across each pixel, a circle's edge claims π / 12 of a pixel more than the disc
    // (the bend left out, summed around the circle, whatever the radius): set in by that area
    // over the circumference.
    mCapRadius = mDistanceCaps ? float(h - 1 / (24 * h)) : 0.0f;
    // A square of the disc's area: side h √π.
    mSquareHalf = float(h * (std::sqrt(kPi) / 2));
    const double endX[2] = {arc.cx + r * arc.startX, arc.cx + r * arc.endX};
    const double endY[2] = {arc.cy + r * arc.startY, arc.cy + r * arc.endY};
    // Into the arc: along the sweep at the start, against it at the end.
    const double tangentX[2] = {-side * arc.startY, side * arc.endY};
    const double tangentY[2] = {side * arc.startX, -side * arc.endX};
    for (int i = 0; i < 2; ++i) {
        mEndX[i] = float(endX[i]);
        mEndY[i] = float(endY[i]);
        mTangentX[i] = float(tangentX[i]);
        mTangentY[i] = float(tangentY[i]);
        // Round caps of half a pixel and more go by distance, without the end lines' edges.
        if (!mDistanceCaps)
            mEndEdge[i].Set(mTangentX[i], mTangentY[i]);
    }
    // The box: the ends and whichever of the circle's extremes along the axes the arc passes.
    double left = std::min(endX[0], endX[1]), right = std::max(endX[0], endX[1]);
    double top = std::min(endY[0], endY[1]), bottom = std::max(endY[0], endY[1]);
    if (midX >= cosAlpha)
        right = arc.cx + r;
    if (-midX >= cosAlpha)
        left = arc.cx - r;
    if (midY >= cosAlpha)
        bottom = arc.cy + r;
    if (-midY >= cosAlpha)
        top = arc.cy - r;
    mBounds = QRectF(QPointF(left - h, top - h), QPointF(right + h, bottom + h));
    // Small marks are a block or two of four across: cutting their rows to the annulus costs
    // more than the pixels it saves.
    mLarge = mBounds.width() > 12;
    if (mLarge)
        for (int i = 0; i < 2; ++i)
            mOverTangentX[i] = std::abs(tangentX[i]) > 1e-6 ? float(1 / tangentX[i]) : 0.0f;
    return true;
}

#if defined(__SSE2__)
namespace {

// Pixel's arithmetic on four pixels of a row at a time, the choices made by masks.
inline __m128 Select(__m128 mask, __m128 yes, __m128 no)
{
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

inline __m128 Abs(__m128 x)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
}

// EdgeCoverage's terms for edges whose normals are along (x, y) of length `length`, as
// ArcCoverage::Along sets them up.
struct AlongFour {
    __m128 flat, reach, overA, overTwoAB;
    AlongFour(__m128 x, __m128 y, __m128 length)
    {
        const __m128 ax = Abs(x), ay = Abs(y);
        const __m128 big = _mm_max_ps(_mm_max_ps(ax, ay), _mm_set1_ps(1e-6f));
        const __m128 small =
            _mm_max_ps(_mm_min_ps(ax, ay), _mm_mul_ps(length, _mm_set1_ps(1.0f / 4096)));
        const __m128 q = _mm_div_ps(_mm_set1_ps(1), _mm_mul_ps(_mm_mul_ps(big, small), length));
        const __m128 overLength = _mm_mul_ps(_mm_mul_ps(big, small), q);
        const __m128 half = _mm_set1_ps(0.5f);
        flat = _mm_mul_ps(_mm_mul_ps(half, _mm_sub_ps(big, small)), overLength);
        reach = _mm_mul_ps(_mm_mul_ps(half, _mm_add_ps(big, small)), overLength);
        const __m128 length2 = _mm_mul_ps(length, length);
        overA = _mm_mul_ps(_mm_mul_ps(length2, small), q);
        overTwoAB = _mm_mul_ps(_mm_mul_ps(half, _mm_mul_ps(length2, length)), q);
    }
    AlongFour(__m128 flat_, __m128 reach_, __m128 overA_, __m128 overTwoAB_)
        : flat(flat_), reach(reach_), overA(overA_), overTwoAB(overTwoAB_)
    {
    }
    // 0.5 + g inside (d <= 0), 0.5 − g outside: g with the sign of d flipped.
    __m128 Inside(__m128 d) const
    {
        const __m128 sign = _mm_and_ps(d, _mm_set1_ps(-0.0f));
        const __m128 u = _mm_min_ps(Abs(d), reach);
        const __m128 ramp = _mm_max_ps(_mm_setzero_ps(), _mm_sub_ps(u, flat));
        const __m128 g =
            _mm_sub_ps(_mm_mul_ps(u, overA), _mm_mul_ps(_mm_mul_ps(ramp, ramp), overTwoAB));
        return _mm_sub_ps(_mm_set1_ps(0.5f), _mm_xor_ps(g, sign));
    }
};

} // namespace
#endif

bool ArcCoverage::RowSpan(int y, int& left, int& right) const
{
    // Pixel centres x + 0.5 within [lo, hi].
    const float vy = float(y) + 0.5f - mCy;
    const float vy2 = vy * vy;
    if (vy2 >= mFar2)
        return false;
    const float outer = std::sqrt(mFar2 - vy2);
    float lo = mCx - outer, hi = mCx + outer;
    if (vy2 < mNear2) {
        // The hole: cut it off whichever end of the span lies in it.
        const float inner = std::sqrt(mNear2 - vy2);
        const float from = float(left) + 0.5f, to = float(right) + 0.5f;
        if (from >= mCx - inner)
            lo = std::max(lo, mCx + inner);
        if (to <= mCx + inner)
            hi = std::min(hi, mCx - inner);
    }
    if (mHalfTurnAtMost) {
        // tX vx + tY vy >= −reach for both ends.
        for (int i = 0; i < 2; ++i) {
            const float rest = -mEndReach - mTangentY[i] * vy;
            if (mOverTangentX[i] > 0)
                lo = std::max(lo, mCx + rest * mOverTangentX[i]);
            else if (mOverTangentX[i] < 0)
                hi = std::min(hi, mCx + rest * mOverTangentX[i]);
            else if (rest > 0)
                return false;
        }
    }
    left = std::max(left, int(std::ceil(std::max(lo, float(left)) - 0.5f)));
    right = std::min(right, int(std::floor(std::min(hi, float(right) + 1) - 0.5f)));
    return left <= right;
}

void ArcCoverage::CoverRow(int y, int x, int count, std::uint8_t* out, int& first, int& last) const
{
    const float py = float(y) + 0.5f;
#if defined(__SSE2__)
    const __m128 vy = _mm_set1_ps(py - mCy);
    const __m128 vy2 = _mm_mul_ps(vy, vy);
    const __m128 one = _mm_set1_ps(1);
    const __m128 zero = _mm_setzero_ps();
    // The two ends' terms, chosen lane by lane.
    const __m128 tangentX[2] = {_mm_set1_ps(mTangentX[0]), _mm_set1_ps(mTangentX[1])};
    const __m128 tangentY[2] = {_mm_set1_ps(mTangentY[0]), _mm_set1_ps(mTangentY[1])};
    const __m128 endX[2] = {_mm_set1_ps(mEndX[0]), _mm_set1_ps(mEndX[1])};
    const __m128 endY[2] = {_mm_set1_ps(mEndY[0] - py), _mm_set1_ps(mEndY[1] - py)};
    const Edge& e0 = mEndEdge[0];
    const Edge& e1 = mEndEdge[1];
    int firstBlock = count, lastBlock = -4;
    // Four pixels' coverage, cut to 0..1, as bytes at out + i; blocks that hold any noted.
    auto store = [&](int i, __m128 cover) {
        cover = _mm_min_ps(_mm_max_ps(cover, zero), one);
        const __m128i bytes =
            _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(cover, _mm_set1_ps(255)), _mm_set1_ps(0.5f)));
        const __m128i words = _mm_packs_epi32(bytes, bytes);
        const std::int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(out + i, &four, 4);
        if (four != 0) {
            firstBlock = std::min(firstBlock, i);
            lastBlock = i;
        }
    };
    for (int i = 0; i < count; i += 4) {
        const float px = float(x + i) + 0.5f;
        const __m128 pxs = _mm_add_ps(_mm_set1_ps(px), _mm_set_ps(3, 2, 1, 0));
        const __m128 vx = _mm_sub_ps(pxs, _mm_set1_ps(mCx));
        const __m128 rr = _mm_add_ps(_mm_mul_ps(vx, vx), vy2);
        const __m128 near =
            _mm_and_ps(_mm_cmpgt_ps(rr, _mm_set1_ps(mNear2)), _mm_cmplt_ps(rr, _mm_set1_ps(mFar2)));
        if (_mm_movemask_ps(near) == 0) {
            std::memset(out + i, 0, 4);
            continue;
        }
        // The end on each pixel's side of the line through the arc's middle.
        const __m128 cross =
            _mm_mul_ps(_mm_set1_ps(mSide), _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(mMidX), vy),
                                                      _mm_mul_ps(_mm_set1_ps(mMidY), vx)));
        const __m128 second = _mm_cmpgt_ps(cross, zero);
        auto pick = [&](const __m128(&both)[2]) { return Select(second, both[1], both[0]); };
        const __m128 along =
            _mm_add_ps(_mm_mul_ps(pick(tangentX), vx), _mm_mul_ps(pick(tangentY), vy));
        const __m128 h = _mm_set1_ps(mH);
        if (mDistanceCaps) {
            // Round caps of half a pixel and more: the band is everything within h of the arc,
            // and a pixel's coverage comes from its distance to the arc (to the circle within
            // the arc's angles, to the nearer end beyond them) and the direction it lies in.
            const __m128 onArc = _mm_cmpge_ps(along, zero);
            __m128 cover = zero;
            if (_mm_movemask_ps(_mm_and_ps(onArc, near)) != 0) {
                const __m128 rho = _mm_sqrt_ps(_mm_max_ps(rr, _mm_set1_ps(1e-12f)));
                const AlongFour radial(vx, vy, rho);
                const __m128 d = Abs(_mm_sub_ps(rho, _mm_set1_ps(mR)));
                cover = _mm_and_ps(onArc, _mm_sub_ps(radial.Inside(_mm_sub_ps(d, h)),
                                                     radial.Inside(_mm_add_ps(d, h))));
            }
            if (_mm_movemask_ps(_mm_andnot_ps(onArc, near)) != 0) {
                const __m128 ex = _mm_sub_ps(pxs, pick(endX));
                const __m128 ey = _mm_sub_ps(zero, pick(endY));
                const __m128 e2 = _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey));
                const __m128 delta = _mm_sqrt_ps(_mm_max_ps(e2, _mm_set1_ps(1e-12f)));
                const AlongFour cap(ex, ey, delta);
                const __m128 capRadius = _mm_set1_ps(mCapRadius);
                cover = _mm_or_ps(
                    cover,
                    _mm_andnot_ps(onArc, _mm_sub_ps(cap.Inside(_mm_sub_ps(delta, capRadius)),
                                                    cap.Inside(_mm_add_ps(delta, capRadius)))));
            }
            store(i, _mm_and_ps(near, cover));
            continue;
        }
        const __m128 rho = _mm_sqrt_ps(_mm_max_ps(rr, _mm_set1_ps(1e-12f)));
        const AlongFour radial(vx, vy, rho);
        const __m128 d = _mm_sub_ps(rho, _mm_set1_ps(mR));
        const __m128 annulus =
            _mm_sub_ps(radial.Inside(_mm_sub_ps(d, h)), radial.Inside(_mm_add_ps(d, h)));
        auto pickScalar = [&](float first, float other) {
            return Select(second, _mm_set1_ps(other), _mm_set1_ps(first));
        };
        const AlongFour endEdge(pickScalar(e0.flat, e1.flat), pickScalar(e0.reach, e1.reach),
                                pickScalar(e0.invA, e1.invA), pickScalar(e0.inv2ab, e1.inv2ab));
        const __m128 inside = endEdge.Inside(_mm_sub_ps(zero, along));
        __m128 cover = _mm_mul_ps(annulus, inside);
        if (mSquareCaps) {
            const __m128 ex = _mm_sub_ps(pxs, pick(endX));
            const __m128 ey = _mm_sub_ps(zero, pick(endY));
            const __m128 half = _mm_set1_ps(0.5f), side = _mm_set1_ps(mSquareHalf);
            auto overlap = [&](__m128 t) {
                const __m128 span =
                    _mm_sub_ps(_mm_min_ps(_mm_add_ps(t, side), half),
                               _mm_max_ps(_mm_sub_ps(t, side), _mm_sub_ps(zero, half)));
                return _mm_min_ps(_mm_max_ps(span, zero), one);
            };
            const __m128 disc = _mm_mul_ps(overlap(ex), overlap(ey));
            cover = _mm_add_ps(cover, _mm_mul_ps(disc, _mm_sub_ps(one, inside)));
        }
        store(i, _mm_and_ps(near, cover));
    }
    first = firstBlock;
    last = std::min(lastBlock + 3, count - 1);
#else
    for (int i = 0; i < count; ++i) {
        const float c = Pixel(float(x + i) + 0.5f, py);
        out[i] = std::uint8_t(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    first = 0;
    last = count - 1;
#endif
}

} // namespace CGDetail
