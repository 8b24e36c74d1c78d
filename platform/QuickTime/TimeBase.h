// Time bases and time arithmetic.
//
// A time base is a clock with a rate: its time advances at `rate` times the speed of its master
// clock from the moment the rate or time was last set. The master clock is the monotonic
// microsecond clock unless a caller installs its own (tests drive time bases by hand that way).
// Time values are counted in units of a time scale (units per second).
//
// A time base is a plain object without global state, so a host and a component each linking
// this code may pass one between them. It is not thread-safe: one thread sets and reads it.
#pragma once

#include "CoreFoundation/MacTypes.h"

using TimeValue = SInt32;
using TimeScale = SInt32;
using TimeValue64 = SInt64;

// A signed 64-bit value split into two 32-bit halves.
struct wide {
    SInt32 hi;
    UInt32 lo;
};
using CompTimeValue = wide;

struct TimeBaseRecord;
using TimeBase = TimeBaseRecord*;

struct TimeRecord {
    CompTimeValue value;
    TimeScale scale;
    TimeBase base;
};

inline SInt64 WideToSInt64(const wide& w)
{
    return static_cast<SInt64>((static_cast<UInt64>(static_cast<UInt32>(w.hi)) << 32) | w.lo);
}

inline wide SInt64ToWide(SInt64 v)
{
    const UInt64 u = static_cast<UInt64>(v);
    return wide{static_cast<SInt32>(static_cast<UInt32>(u >> 32)), static_cast<UInt32>(u)};
}

// The master clock of a time base: microseconds from any fixed start.
using TimeBaseClockProc = UInt64 (*)(void* refcon);

// A new time base at rate 0 and time 0, on the monotonic clock. DisposeTimeBase frees it (null
// is ignored).
TimeBase NewTimeBase();
void DisposeTimeBase(TimeBase tb);

// Replaces the master clock; the time base keeps its current time across the change.
void SetTimeBaseMasterClockProc(TimeBase tb, TimeBaseClockProc clock, void* refcon);

// The current time in `scale` units (rounded toward negative infinity), also written to `out`
// when given (its base is set to `tb`). A null time base reads as time 0.
TimeValue GetTimeBaseTime(TimeBase tb, TimeScale scale, TimeRecord* out);
void SetTimeBaseValue(TimeBase tb, TimeValue t, TimeScale scale);
void SetTimeBaseTime(TimeBase tb, const TimeRecord* tr);

// Rate as 16.16 fixed; 0 stops the time base. A null time base has rate 0.
Fixed GetTimeBaseRate(TimeBase tb);
void SetTimeBaseRate(TimeBase tb, Fixed rate);

// Converts `tr` to `newScale` in place (rounded toward negative infinity). A record with scale
// 0 or below is set to value 0.
void ConvertTimeScale(TimeRecord* tr, TimeScale newScale);

// The quotient of a 64-bit value by a 32-bit one, truncated toward zero and saturated to 32 bits;
// the remainder goes to `remainder` when given. Division by zero answers the saturated value of
// the numerator's sign and remainder 0.
SInt32 CompDiv(const wide* numerator, SInt32 denominator, SInt32* remainder);

// dst += src.
void WideAdd(wide* dst, const wide* src);

// 16.16 fixed arithmetic. FixDiv rounds to nearest and saturates (also for division by zero);
// FixRound rounds to the nearest integer, halves away from zero.
Fixed FixDiv(Fixed dividend, Fixed divisor);
SInt16 FixRound(Fixed x);
Fixed Long2Fix(SInt32 x);
SInt32 Fix2Long(Fixed x);
