/*
 * Computes the time of rate-driven clocks and does the saturating wide and 16.16 arithmetic that
 * goes with them. Nothing ticks: a time base stores an anchor (a value, its scale and the clock
 * reading at that moment), and each read works out the present time from the distance to that
 * anchor. Setting a time replaces the anchor, while changing the rate or the clock first moves the
 * anchor to the present, so that time already elapsed keeps its old speed. Products are formed in
 * 128 bits and cut to range only at the end.
 */
#include "QuickTime/TimeBase.h"

#include <ctime>
#include <limits>

struct TimeBaseRecord {
    TimeBaseClockProc clock = nullptr;
    void* refcon = nullptr;
    Fixed rate = 0;
    // The time base read `anchorValue` units of `anchorScale` when its clock read `anchorClock`.
    SInt64 anchorValue = 0;
    // Must stay above zero, because TimeAt divides by it; the setters ignore scales of 0 or below.
    TimeScale anchorScale = 1;
    UInt64 anchorClock = 0;
};

namespace {

using Int128 = __int128;

UInt64 MonotonicMicroseconds(void*)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<UInt64>(now.tv_sec) * 1000000u + static_cast<UInt64>(now.tv_nsec) / 1000u;
}

// C++ division truncates toward zero, so an inexact quotient of operands with opposite signs is
// lowered by one: -7 / 2 gives -3 with remainder -1 and becomes -4.
Int128 FloorDiv(Int128 a, Int128 b)
{
    Int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

SInt64 Saturate64(Int128 v)
{
    if (v > std::numeric_limits<SInt64>::max())
        return std::numeric_limits<SInt64>::max();
    if (v < std::numeric_limits<SInt64>::min())
        return std::numeric_limits<SInt64>::min();
    return static_cast<SInt64>(v);
}

SInt32 Saturate32(SInt64 v)
{
    if (v > std::numeric_limits<SInt32>::max())
        return std::numeric_limits<SInt32>::max();
    if (v < std::numeric_limits<SInt32>::min())
        return std::numeric_limits<SInt32>::min();
    return static_cast<SInt32>(v);
}

UInt64 ReadClock(const TimeBaseRecord& tb)
{
    return tb.clock(tb.refcon);
}

// The time base's time in `scale` units at clock reading `clock`.
SInt64 TimeAt(const TimeBaseRecord& tb, UInt64 clock, TimeScale scale)
{
    // Both readings are widened before subtracting, so a clock that reads earlier than the anchor
    // gives a negative distance instead of wrapping.
    const Int128 elapsed = static_cast<Int128>(clock) - static_cast<Int128>(tb.anchorClock);
    // Anchor and elapsed part share one denominator, so rounding happens once. With anchor 0 in
    // scale 600, rate 0x8000 (half speed) and 2,000,000 microseconds elapsed, a read in scale 600
    // gives 2 × 0.5 × 600 = 600.
    const Int128 numerator = static_cast<Int128>(tb.anchorValue) * scale * 1000000 * 65536 +
                             elapsed * tb.rate * tb.anchorScale * scale;
    const Int128 denominator = static_cast<Int128>(tb.anchorScale) * 1000000 * 65536;
    return Saturate64(FloorDiv(numerator, denominator));
}

// Re-anchors at the current clock so that a change of rate or clock starts from the present.
void Reanchor(TimeBaseRecord& tb)
{
    const UInt64 now = ReadClock(tb);
    // A time base that has not moved keeps its value exactly, in the scale it was set in.
    if (now == tb.anchorClock || tb.rate == 0) {
        // The clock reading moves even while the time base is stopped; otherwise the stopped
        // period would count as elapsed once a rate is set.
        tb.anchorClock = now;
        return;
    }
    // From here the anchor is held in microseconds, and any finer fraction is floored away.
    tb.anchorValue = TimeAt(tb, now, 1000000);
    tb.anchorScale = 1000000;
    tb.anchorClock = now;
}

} // namespace

TimeBase NewTimeBase()
{
    auto* tb = new TimeBaseRecord;
    tb->clock = MonotonicMicroseconds;
    tb->anchorClock = ReadClock(*tb);
    return tb;
}

void DisposeTimeBase(TimeBase tb)
{
    delete tb;
}

void SetTimeBaseMasterClockProc(TimeBase tb, TimeBaseClockProc clock, void* refcon)
{
    if (tb == nullptr)
        return;
    // Has to read the old clock with the old refcon, so it comes before both are replaced.
    Reanchor(*tb);
    tb->clock = clock != nullptr ? clock : MonotonicMicroseconds;
    tb->refcon = clock != nullptr ? refcon : nullptr;
    // Two clocks may count from unrelated starts, so the anchor takes its reading from the new
    // one.
    tb->anchorClock = ReadClock(*tb);
}

TimeValue GetTimeBaseTime(TimeBase tb, TimeScale scale, TimeRecord* out)
{
    SInt64 value = 0;
    if (tb != nullptr && scale > 0)
        value = TimeAt(*tb, ReadClock(*tb), scale);
    if (out != nullptr) {
        out->value = SInt64ToWide(value);
        out->scale = scale;
        out->base = tb;
    }
    // `out` carries the full 64-bit value, while the returned one sticks at the 32-bit limit: in
    // scale 1,000,000 that is reached after about 2147 seconds.
    return Saturate32(value);
}

void SetTimeBaseValue(TimeBase tb, TimeValue t, TimeScale scale)
{
    if (tb == nullptr || scale <= 0)
        return;
    tb->anchorValue = t;
    tb->anchorScale = scale;
    tb->anchorClock = ReadClock(*tb);
}

void SetTimeBaseTime(TimeBase tb, const TimeRecord* tr)
{
    if (tb == nullptr || tr == nullptr || tr->scale <= 0)
        return;
    // The record's own `base` is ignored, and the rate stays as it was, so a running time base
    // goes on from the new time.
    tb->anchorValue = WideToSInt64(tr->value);
    tb->anchorScale = tr->scale;
    tb->anchorClock = ReadClock(*tb);
}

Fixed GetTimeBaseRate(TimeBase tb)
{
    return tb != nullptr ? tb->rate : 0;
}

void SetTimeBaseRate(TimeBase tb, Fixed rate)
{
    if (tb == nullptr)
        return;
    // Uses the old rate for the time up to now, so it must precede the assignment.
    Reanchor(*tb);
    tb->rate = rate;
}

void ConvertTimeScale(TimeRecord* tr, TimeScale newScale)
{
    if (tr == nullptr)
        return;
    if (tr->scale <= 0 || newScale <= 0) {
        tr->value = SInt64ToWide(0);
        tr->scale = newScale;
        return;
    }
    // -1 in scale 600 converted to scale 100 is -100 / 600, which floors to -1, not 0.
    const Int128 scaled = static_cast<Int128>(WideToSInt64(tr->value)) * newScale;
    tr->value = SInt64ToWide(Saturate64(FloorDiv(scaled, tr->scale)));
    tr->scale = newScale;
}

SInt32 CompDiv(const wide* numerator, SInt32 denominator, SInt32* remainder)
{
    if (remainder != nullptr)
        *remainder = 0;
    if (numerator == nullptr)
        return 0;
    const SInt64 n = WideToSInt64(*numerator);
    if (denominator == 0)
        return n < 0 ? std::numeric_limits<SInt32>::min() : std::numeric_limits<SInt32>::max();
    // In 128 bits even the lowest 64-bit value divided by -1 has a quotient; in 64 bits it would
    // overflow.
    const Int128 q = static_cast<Int128>(n) / denominator;
    // The remainder has the numerator's sign and stays exact even when the quotient saturates: -7
    // by 2 gives -3 and -1.
    if (remainder != nullptr)
        *remainder = static_cast<SInt32>(static_cast<Int128>(n) % denominator);
    return Saturate32(Saturate64(q));
}

void WideAdd(wide* dst, const wide* src)
{
    if (dst == nullptr || src == nullptr)
        return;
    // Added as unsigned, so an overflowing sum wraps around instead of being undefined behaviour.
    const UInt64 sum =
        static_cast<UInt64>(WideToSInt64(*dst)) + static_cast<UInt64>(WideToSInt64(*src));
    *dst = SInt64ToWide(static_cast<SInt64>(sum));
}

Fixed FixDiv(Fixed dividend, Fixed divisor)
{
    if (divisor == 0)
        return dividend < 0 ? std::numeric_limits<Fixed>::min() : std::numeric_limits<Fixed>::max();
    const SInt64 n = static_cast<SInt64>(dividend) * 65536;
    SInt64 q = n / divisor;
    const SInt64 r = n % divisor;
    // Round half away from zero: compare twice the remainder with the divisor, in magnitude.
    const SInt64 twiceR = r < 0 ? -2 * r : 2 * r;
    const SInt64 absDivisor = divisor < 0 ? -static_cast<SInt64>(divisor) : divisor;
    // The direction comes from the operands because `q` may be 0 and carry no sign. For 2.0 / 3.0
    // the quotient is 43690 with remainder 131072; twice that exceeds 196608, so the result is
    // 43691.
    if (twiceR >= absDivisor)
        q += ((n < 0) != (divisor < 0)) ? -1 : 1;
    return Saturate32(q);
}

SInt16 FixRound(Fixed x)
{
    // The magnitude is rounded and the sign put back, so -1.5 becomes -2. Widening first lets the
    // lowest Fixed be negated, and values from 32767.5 up reach the clamp below.
    const SInt64 rounded = x >= 0 ? (static_cast<SInt64>(x) + 0x8000) >> 16
                                  : -((-static_cast<SInt64>(x) + 0x8000) >> 16);
    if (rounded > std::numeric_limits<SInt16>::max())
        return std::numeric_limits<SInt16>::max();
    if (rounded < std::numeric_limits<SInt16>::min())
        return std::numeric_limits<SInt16>::min();
    return static_cast<SInt16>(rounded);
}

Fixed Long2Fix(SInt32 x)
{
    if (x > 0x7FFF)
        return std::numeric_limits<Fixed>::max();
    if (x < -0x8000)
        return std::numeric_limits<Fixed>::min();
    return static_cast<Fixed>(static_cast<UInt32>(x) << 16);
}

SInt32 Fix2Long(Fixed x)
{
    // Going through FixRound limits the result to the 16-bit range.
    return FixRound(x);
}
