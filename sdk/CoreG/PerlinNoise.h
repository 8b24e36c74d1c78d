// Classic gradient noise over a 256-entry permutation, and the one shared generator that every
// noise-based fill, mask and screen reads, so that they look the same on every run.
#pragma once

#include <cstdint>

namespace CoreGeometry {

// The C library's random sequence (the additive-feedback generator behind srand/rand, range
// 0 .. 2^31 - 1), kept privately so that building noise tables never disturbs, nor depends on,
// the process-wide generator.
class RandomSequence {
public:
    explicit RandomSequence(std::uint32_t seed);
    std::int32_t Next();

private:
    std::uint32_t mState[34];
    int mIndex = 0;
};

class PerlinNoise {
public:
    static constexpr std::uint32_t kSingletonSeed = 4567;

    PerlinNoise() { Construct(kSingletonSeed); }
    explicit PerlinNoise(std::uint32_t seed) { Construct(seed); }

    // Builds the permutation and the three gradient tables from the seed.
    void Construct(std::uint32_t seed);

    // Roughly in [-1, 1]; 0 at integer lattice points. Non-finite input gives 0.
    float Noise1(float x) const;
    float Noise2(float x, float y) const;
    float Noise3(float x, float y, float z) const;

    // Noise1(2^(octave + 1) * x), the octave clamped to 0..8.
    float Noise1FromNormalValue(float x, int octave) const;

    // trunc(log2 f) clamped to 0..8; 0 for a frequency of 0 or less (or NaN).
    static int OctaveFromFrequency(double frequency);

    // The shared generator (seed 4567), built on first use.
    static const PerlinNoise& Singleton();

private:
    std::uint8_t mPermutation[256];
    float mGradientX[256];
    float mGradientY[256];
    float mGradientZ[256];
};

} // namespace CoreGeometry
