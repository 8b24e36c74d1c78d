// The one conversion from floating point to integer for values that may be out of range.
//
// SaturatingCast<T>(v) truncates toward zero like static_cast, but NaN gives 0 and values beyond
// T's range give T's minimum or maximum (infinities included), where static_cast would be
// undefined. Every conversion that can see NaN, infinity or an out-of-range value goes through it.
#pragma once

#include <concepts>
#include <limits>

template <std::integral T, std::floating_point F>
constexpr T SaturatingCast(F value) noexcept
{
    if (value != value) // NaN
        return T{0};
    constexpr F low = static_cast<F>(std::numeric_limits<T>::min());
    constexpr F high = static_cast<F>(std::numeric_limits<T>::max());
    if (value <= low)
        return std::numeric_limits<T>::min();
    // `high` may have rounded up to the next power of two; anything at or above it saturates.
    if (value >= high)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// As SaturatingCast, then limited to [low, high].
template <std::integral T, std::floating_point F>
constexpr T SaturatingCastClamped(F value, T low, T high) noexcept
{
    const T v = SaturatingCast<T>(value);
    return v < low ? low : (v > high ? high : v);
}
