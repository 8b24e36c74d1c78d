// Floors and ceilings of pixel coordinates as ints, without a library call: the small marks'
// roads round a handful of bounds per mark, where floor() and ceil() cost more than the rest of
// the rounding. For values within the int range (the callers' lie within ±2^21).
#pragma once

namespace CGDetail {

inline int FloorInt(double v)
{
    const int i = int(v);
    return i - (v < i);
}

inline int CeilInt(double v)
{
    const int i = int(v);
    return i + (v > i);
}

} // namespace CGDetail
