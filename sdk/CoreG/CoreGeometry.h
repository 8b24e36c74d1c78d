// The small value types every drawing routine passes around: points, sizes, rectangles and
// colours (all 32-bit floats, plain copyable values), values clamped to 0..1 and angle wraps.
// Everything here is main-thread drawing state with no shared data; all of it is safe to use
// from any thread.
#pragma once

#include "CoreGraphics/CGGeometry.h"

#include <cmath>
#include <type_traits>

namespace CoreGeometry {

struct point_2D {
    float x = 0;
    float y = 0;

    point_2D() = default;
    point_2D(float inX, float inY) : x(inX), y(inY) {}
    point_2D(const CGPoint& p) : x(p.x), y(p.y) {}

    CGPoint AsCGPoint() const { return CGPoint{x, y}; }
};

struct size_2D {
    float width = 0;
    float height = 0;

    size_2D() = default;
    size_2D(float inWidth, float inHeight) : width(inWidth), height(inHeight) {}
    size_2D(const CGSize& s) : width(s.width), height(s.height) {}

    CGSize AsCGSize() const { return CGSize{width, height}; }

    // Component-wise quotient (width / other.width, height / other.height); a zero component
    // of `other` gives an infinite or NaN component.
    size_2D Ratio(const size_2D& other) const
    {
        return size_2D(width / other.width, height / other.height);
    }
};

// An origin followed by a size: the same layout as CGRect, converted without rounding. The
// operations return a new rectangle and leave the receiver unchanged.
struct rect_2D {
    point_2D origin;
    size_2D size;

    rect_2D() = default;
    rect_2D(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    rect_2D(const point_2D& inOrigin, const size_2D& inSize) : origin(inOrigin), size(inSize) {}
    rect_2D(const CGRect& r) : origin(r.origin), size(r.size) {}

    CGRect AsCGRect() const { return CGRect{origin.AsCGPoint(), size.AsCGSize()}; }

    // origin + size / 2
    point_2D CenterOf() const
    {
        return point_2D(origin.x + size.width * 0.5f, origin.y + size.height * 0.5f);
    }

    // The size multiplied component-wise by `factor`, about the same centre.
    rect_2D ScaledBy(const size_2D& factor) const
    {
        return Resized(size_2D(size.width * factor.width, size.height * factor.height));
    }

    // The size grown by `delta` (half on each side), about the same centre.
    rect_2D InflateBy(const size_2D& delta) const
    {
        return Resized(size_2D(size.width + delta.width, size.height + delta.height));
    }
    rect_2D InflateBy(float delta) const { return InflateBy(size_2D(delta, delta)); }

private:
    rect_2D Resized(const size_2D& newSize) const
    {
        return rect_2D(origin.x + (size.width - newSize.width) * 0.5f,
                       origin.y + (size.height - newSize.height) * 0.5f, newSize.width,
                       newSize.height);
    }
};

static_assert(sizeof(rect_2D) == sizeof(CGRect) && std::is_standard_layout_v<rect_2D>);

// Colour components, each 0..1 (stored as given).
struct color_3D {
    float red = 0;
    float green = 0;
    float blue = 0;

    color_3D() = default;
    color_3D(float r, float g, float b) : red(r), green(g), blue(b) {}
};

struct color_4D {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;

    color_4D() = default;
    color_4D(float r, float g, float b, float a) : red(r), green(g), blue(b), alpha(a) {}
};

// Wraps an angle in degrees into 0..360, keeping its fraction: below -359 the whole degrees are
// taken modulo 360 (negated), then a negative angle gains 360; above 359 the whole degrees are
// taken modulo 360. Angles from -359 to 359 only gain 360 when negative; -360 gives 360 and 360
// gives 0. A non-finite angle gives 0.
template <typename T>
T clamp_angle_degrees(T x)
{
    if (!std::isfinite(x))
        return T(0);
    const T whole = std::trunc(x);
    const T fraction = x - whole;
    T r = x;
    if (x < T(-359))
        r = fraction - std::fmod(-whole, T(360));
    if (x < T(0))
        r = r + T(360);
    if (x > T(359))
        r = std::fmod(whole, T(360)) + fraction;
    return r;
}

// Policy of T_normal_value: 0..1, values below 0 become 0 and above 1 become 1; NaN becomes 0.
// Both flavours store a float.
template <typename T>
struct T_clamped_value {
    using value_type = T;

    static float clamp(T x)
    {
        if (!(x > T(0)))
            return 0.0f;
        if (x > T(1))
            return 1.0f;
        return static_cast<float>(x);
    }
};

// Policy of T_normal_value: an angle in whole degrees, 0..360. The same wrap as
// clamp_angle_degrees, except that angles beyond -359 and 359 lose their fraction.
template <typename T>
struct T_clamped_angle_degrees {
    using value_type = T;

    static float clamp(T x)
    {
        if (!std::isfinite(x))
            return 0.0f;
        const T whole = std::trunc(x);
        T r = x;
        if (x < T(-359))
            r = -std::fmod(-whole, T(360));
        if (x < T(0))
            r = r + T(360);
        if (x > T(359))
            r = std::fmod(whole, T(360));
        return static_cast<float>(r);
    }
};

// One float whose every assignment passes through the policy's clamp.
template <typename Policy>
struct T_normal_value {
    float m_value = 0;

    T_normal_value() = default;
    T_normal_value(typename Policy::value_type value) : m_value(Policy::clamp(value)) {}

    float Value() const { return m_value; }
    operator float() const { return m_value; }
};

} // namespace CoreGeometry
