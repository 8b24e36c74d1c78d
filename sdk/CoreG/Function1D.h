// Periodic functions of one variable (square, sawtooth, triangle, sine, cosine, rectified sine
// and cosine, Perlin noise) with frequency, amplitude and phase, sampled by the function screens.
#pragma once

namespace CoreGeometry {
namespace Function1D {

enum Type : int {
    Function1D_Square = 0,
    Function1D_Sawtooth = 1,
    Function1D_Triangle = 2,
    Function1D_Sine = 3,
    Function1D_Cosine = 4,
    Function1D_AbsSine = 5,
    Function1D_AbsCosine = 6,
    Function1D_Perlin = 7,
};

// The scale of the Perlin function's noise.
constexpr double kPerlinAmplitudeFactor = 4.0;

struct Evaluate {
    Type type = Function1D_Sine;
    double frequency = 1;
    double amplitude = 1;
    double phase = 0; // radians, added to the angle before the frequency applies

    Evaluate() = default;
    Evaluate(Type type_, double frequency_, double amplitude_, double phase_)
        : type(type_), frequency(frequency_), amplitude(amplitude_), phase(phase_)
    {
    }

    // The function's value at theta = frequency * (angle + phase), times the amplitude. A type
    // outside 0..7 gives -amplitude.
    static double EvaluateWithAngleRadians(int type, double angle, double frequency, double phase,
                                           double amplitude);

    // x is a fraction of a turn; the result is (value + 1) / 2, which lies in 0..1 for types 0
    // to 6 with amplitudes up to 1.
    double NormalizedValueFromNormalizedValue(double x) const;
};

} // namespace Function1D
} // namespace CoreGeometry
