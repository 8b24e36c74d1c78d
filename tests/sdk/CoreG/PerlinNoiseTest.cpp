// Gradient noise, its shared generator and the periodic 1-D functions.
#include "CoreG/Function1D.h"
#include "CoreG/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace CoreGeometry;
using Function1D::Evaluate;
using Function1D::Type;

// The private generator must equal std::srand and std::rand draw for draw, so a seed yields the
// same noise tables as the C library would give.
TEST(PerlinNoise, PrivateSequenceMatchesTheCLibraryGenerator)
{
    for (unsigned seed : {4567u, 1u, 0u, 123456789u}) {
        // The sequence must hold its own state: the loop alternates the two generators, so a
        // Next() that drew from std::rand would shift both streams.
        RandomSequence sequence(seed);
        std::srand(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(sequence.Next(), std::rand()) << "seed " << seed << " draw " << i;
    }
}

TEST(PerlinNoise, BuildingTablesLeavesTheProcessGeneratorAlone)
{
    std::srand(99);
    const int first = std::rand();
    // Reseeding rewinds the process generator to just before `first`. A reseed or draw made while
    // tables are built would then show up as a different next value.
    std::srand(99);
    // An earlier test may already have built the singleton, so this local object ensures that a
    // table is really built between the reseed and the check.
    const PerlinNoise fresh(PerlinNoise::kSingletonSeed);
    (void)PerlinNoise::Singleton();
    EXPECT_EQ(std::rand(), first);
    // The shared generator is the seed-4567 generator.
    for (float x : {0.3f, 17.25f, -4.5f})
        EXPECT_EQ(PerlinNoise::Singleton().Noise2(x, x * 0.7f), fresh.Noise2(x, x * 0.7f));
}

TEST(PerlinNoise, LatticePointsAreZeroAndValuesStayBounded)
{
    const PerlinNoise& noise = PerlinNoise::Singleton();
    // At whole coordinates the offset to the lattice corner is zero, and so is its product with
    // the gradient. Integer division keeps -i / 2 whole too: i = -293 gives 146.
    for (int i = -300; i <= 300; i += 7) {
        EXPECT_EQ(noise.Noise1(float(i)), 0.0f);
        EXPECT_EQ(noise.Noise2(float(i), float(-i / 2)), 0.0f);
        EXPECT_EQ(noise.Noise3(float(i), 3.0f, float(i + 1)), 0.0f);
    }
    int nonZero = 0;
    for (int i = 0; i < 2000; ++i) {
        const float x = float(i) * 0.37f - 300.0f, y = float(i) * 0.11f;
        for (float v : {noise.Noise1(x), noise.Noise2(x, y), noise.Noise3(x, y, x * 0.5f)}) {
            ASSERT_LE(std::fabs(v), 2.0f);
            nonZero += v != 0.0f;
        }
    }
    // The loop takes 2000 × 3 = 6000 samples. Noise stuck at zero would pass every check above, so
    // most samples must differ from zero; a few, such as those at i = 0, fall on lattice points.
    EXPECT_GT(nonZero, 5000);
}

TEST(PerlinNoise, InputWithoutACellGivesZero)
{
    const PerlinNoise& noise = PerlinNoise::Singleton();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(noise.Noise1(nan), 0.0f);
    EXPECT_EQ(noise.Noise2(1.5f, inf), 0.0f);
    EXPECT_EQ(noise.Noise3(-inf, 0.5f, 0.5f), 0.0f);
    // These coordinates are finite but exceed the 64-bit integer range, so a cell index can't come
    // from a plain cast. Only a finite result is required, not zero.
    EXPECT_TRUE(std::isfinite(noise.Noise2(3.0e20f, -3.0e20f)));
}

TEST(PerlinNoise, OctavesFromFrequencies)
{
    // The octave is the base-2 logarithm rounded down and held to 0..8: 3 gives 1, while 1000
    // would give 9 and is cut to 8. Zero, negatives and NaN give 0.
    const struct {
        double frequency;
        int octave;
    } cases[] = {{0.5, 0},
                 {1, 0},
                 {3, 1},
                 {4, 2},
                 {1000, 8},
                 {1e300, 8},
                 {0, 0},
                 {-8, 0},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 8}};
    for (const auto& c : cases)
        EXPECT_EQ(PerlinNoise::OctaveFromFrequency(c.frequency), c.octave) << c.frequency;
    const PerlinNoise& noise = PerlinNoise::Singleton();
    // The value is scaled by 2^(octave + 1) after the octave is clamped: 20 becomes 8 and scales
    // by 512, -4 becomes 0 and scales by 2.
    EXPECT_EQ(noise.Noise1FromNormalValue(0.3f, 20), noise.Noise1(512 * 0.3f));
    EXPECT_EQ(noise.Noise1FromNormalValue(0.3f, -4), noise.Noise1(2 * 0.3f));
    EXPECT_EQ(noise.Noise1FromNormalValue(0.3f, 3), noise.Noise1(16 * 0.3f));
}

TEST(Function1D, ValuesAtChosenAngles)
{
    const double pi = M_PI;
    // Phase is added before the frequency multiplies: 2 · (π/8 + π/8) = π/2, where the sine is 1.
    // A type outside the known ones yields minus the amplitude, not zero.
    const struct {
        const char* name;
        int type;
        double angle, frequency, phase, amplitude, value;
    } cases[] = {
        {"sawtooth at 0 is 0, not -1", 1, 0, 1, 0, 1, 0},
        {"sawtooth at a quarter turn", 1, pi / 2, 1, 0, 1, -0.5},
        {"square at a half turn", 0, pi, 1, 0, 1, -1},
        {"square at a quarter turn", 0, pi / 2, 1, 0, 1, 1},
        {"square of a negative angle wraps", 0, -pi / 2, 1, 0, 1, -1},
        {"triangle at 0", 2, 0, 1, 0, 1, -1},
        {"triangle at a half turn", 2, pi, 1, 0, 1, 1},
        {"sine with amplitude", 3, pi / 2, 1, 0, 2, 2},
        {"frequency scales angle and phase", 3, pi / 8, 2, pi / 8, 1, 1},
        {"cosine", 4, pi, 1, 0, 0.5, -0.5},
        {"rectified sine", 5, -pi / 2, 1, 0, 1, 1},
        {"rectified cosine", 6, pi, 1, 0, 1, 1},
        {"unknown type", 9, 1, 1, 0, 0.75, -0.75},
        {"negative type", -1, 1, 1, 0, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(
            Evaluate::EvaluateWithAngleRadians(c.type, c.angle, c.frequency, c.phase, c.amplitude),
            c.value, 1e-9)
            << c.name;
    // The Perlin function samples the noise along a fraction of a half turn, four times over.
    const double theta = 2.0;
    // acos(cos θ) folds any angle into 0..π, which makes the noise periodic and even. For θ = 2
    // that is about 114.6 degrees, so x is about 0.318.
    const float x = float(std::acos(std::cos(theta)) * 180.0 / pi / 360.0);
    EXPECT_NEAR(Evaluate::EvaluateWithAngleRadians(7, theta, 1, 0, 1),
                4.0 * PerlinNoise::Singleton().Noise1FromNormalValue(x, 0), 1e-7);
}

TEST(Function1D, NormalizedValuesMapATurnToUnit)
{
    // One turn is 1.0 here, and -1..1 is mapped to 0..1: 0.25 is the sine's peak, 0.75 its trough,
    // and 1.25 wraps to the peak.
    const Evaluate sine(Function1D::Function1D_Sine, 1, 1, 0);
    EXPECT_NEAR(sine.NormalizedValueFromNormalizedValue(0.25), 1.0, 1e-12);
    EXPECT_NEAR(sine.NormalizedValueFromNormalizedValue(0.75), 0.0, 1e-12);
    EXPECT_NEAR(sine.NormalizedValueFromNormalizedValue(1.25), 1.0, 1e-12);
    // An unknown type evaluates to minus the amplitude, the bottom of the range, hence exactly 0.
    const Evaluate unknown(Type(9), 1, 1, 0);
    EXPECT_EQ(unknown.NormalizedValueFromNormalizedValue(0.25), 0.0);
    for (int type = 0; type <= 6; ++type) {
        const Evaluate f(Type(type), 3.5, 1, 0.2);
        // Three turns are covered, one of them negative. The step does not divide a turn evenly,
        // so each turn is sampled at different phases.
        for (double x = -1; x <= 2; x += 0.013) {
            const double v = f.NormalizedValueFromNormalizedValue(x);
            ASSERT_GE(v, 0.0) << type;
            ASSERT_LE(v, 1.0) << type;
        }
    }
}
