// The parameter record that drives every mask generator: three angles in degrees and three
// parameters in 0..1. Each field clamps what it is given (angles wrap into 0..360, parameters
// are held in 0..1, NaN becomes 0), so a record never holds a value a generator cannot take.
// A plain copyable value.
#pragma once

#include "CoreG/CoreGeometry.h"

namespace CoreGraphics {

struct MaskParams {
    using NormalAngle = CoreGeometry::T_normal_value<CoreGeometry::T_clamped_angle_degrees<float>>;
    using NormalParam = CoreGeometry::T_normal_value<CoreGeometry::T_clamped_value<float>>;

    static constexpr int kCount = 3;
    static constexpr float kDefaultAngle = 0.0f;
    static constexpr float kDefaultParam = 0.5f;

    // Generators read only the first angle.
    NormalAngle AngleDegrees[kCount];
    NormalParam Param[kCount];

    MaskParams() { MakeDefault(); }
    // The defaults, then the three parameters clamped to 0..1.
    MaskParams(float p0, float p1, float p2);
    // As above, and the first angle (wrapped).
    MaskParams(float p0, float p1, float p2, float angle);

    // Every angle kDefaultAngle, every parameter kDefaultParam.
    void MakeDefault();

    // True when the first `nParams` parameters and the first `nAngles` angles equal the other's
    // exactly; counts are limited to 0..3. A NaN never equals (the fields cannot hold one).
    bool EqualParams(const MaskParams& other, int nParams, int nAngles) const;
};

} // namespace CoreGraphics
