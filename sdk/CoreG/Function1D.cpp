/*
 * Evaluates a periodic wave at frequency × (angle + phase) and scales it by the amplitude; the
 * normalizing method turns a fraction of a turn into radians, calls the static evaluator and maps
 * -1..1 onto 0..1.
 */
#include "CoreG/Function1D.h"

#include "CoreG/CoreGeometry.h"
#include "CoreG/PerlinNoise.h"

#include <cmath>

namespace CoreGeometry::Function1D {

double Evaluate::EvaluateWithAngleRadians(int type, double angle, double frequency, double phase,
                                          double amplitude)
{
    const double theta = frequency * (angle + phase);
    const double wrapped = clamp_angle_degrees<double>(theta * 180.0 / M_PI);
    // An unknown type keeps this -1, which normalizes to 0 at amplitude 1.
    double value = -1;
    switch (type) {
    case Function1D_Square:
        value = wrapped < 180.0 ? 1.0 : -1.0;
        break;
    case Function1D_Sawtooth:
        // The exact wrap point gives 0 where the ramp would give -1; 90 degrees gives -0.5 and 270
        // gives 0.5.
        value = wrapped == 0.0 ? 0.0 : 2.0 * (wrapped / 360.0) - 1.0;
        break;
    case Function1D_Triangle:
        // acos(cos θ) folds θ into 0..π, so the wave rises from -1 to 1 at θ = π and falls back.
        value = 2.0 * std::acos(std::cos(theta)) / M_PI - 1.0;
        break;
    case Function1D_Sine:
        value = std::sin(theta);
        break;
    case Function1D_Cosine:
        value = std::cos(theta);
        break;
    case Function1D_AbsSine:
        value = std::fabs(std::sin(theta));
        break;
    case Function1D_AbsCosine:
        value = std::fabs(std::cos(theta));
        break;
    case Function1D_Perlin:
        // The folded angle over 360 stays in 0..0.5, so the noise runs out and back without a
        // jump.
        value = kPerlinAmplitudeFactor *
                PerlinNoise::Singleton().Noise1FromNormalValue(
                    static_cast<float>(std::acos(std::cos(theta)) * 180.0 / M_PI / 360.0),
                    PerlinNoise::OctaveFromFrequency(frequency));
        break;
    default:
        break;
    }
    return value * amplitude;
}

double Evaluate::NormalizedValueFromNormalizedValue(double x) const
{
    const double angle = clamp_angle_degrees<double>(x * 360.0) * M_PI / 180.0;
    return (EvaluateWithAngleRadians(type, angle, frequency, phase, amplitude) + 1.0) * 0.5;
}

} // namespace CoreGeometry::Function1D
