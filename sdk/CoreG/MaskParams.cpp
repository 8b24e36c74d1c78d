/*
 * Fills and compares mask parameter records, leaving range limits to the field types that each
 * incoming value is converted through.
 */
#include "CoreG/MaskParams.h"

#include <algorithm>

namespace CoreGraphics {

MaskParams::MaskParams(float p0, float p1, float p2)
{
    // Sets the angles too, which the three parameters leave untouched.
    MakeDefault();
    Param[0] = NormalParam(p0);
    Param[1] = NormalParam(p1);
    Param[2] = NormalParam(p2);
}

MaskParams::MaskParams(float p0, float p1, float p2, float angle) : MaskParams(p0, p1, p2)
{
    AngleDegrees[0] = NormalAngle(angle);
}

void MaskParams::MakeDefault()
{
    for (int i = 0; i < kCount; ++i) {
        AngleDegrees[i] = NormalAngle(kDefaultAngle);
        Param[i] = NormalParam(kDefaultParam);
    }
}

bool MaskParams::EqualParams(const MaskParams& other, int nParams, int nAngles) const
{
    // Keeps the loops inside the arrays; a negative count compares nothing, so two zero counts
    // give true.
    nParams = std::clamp(nParams, 0, kCount);
    nAngles = std::clamp(nAngles, 0, kCount);
    for (int i = 0; i < nParams; ++i) {
        if (!(Param[i].Value() == other.Param[i].Value()))
            return false;
    }
    for (int i = 0; i < nAngles; ++i) {
        if (!(AngleDegrees[i].Value() == other.AngleDegrees[i].Value()))
            return false;
    }
    return true;
}

} // namespace CoreGraphics
