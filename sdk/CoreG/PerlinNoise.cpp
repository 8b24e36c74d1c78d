/*
 * Turns a seed into a shuffled table of 256 indices and three gradient tables, then evaluates
 * smooth noise from them in one, two or three dimensions. Construct takes its numbers from one
 * RandomSequence in a fixed order, so the seed alone decides the tables. An evaluation splits each
 * coordinate into a lattice cell and an offset, picks a gradient for each corner of the cell and
 * blends the corner values along an S-curve. The evaluations only read the tables, so one instance
 * can serve many callers once it is built.
 */
#include "CoreG/PerlinNoise.h"

#include <cmath>
#include <utility>

namespace CoreGeometry {

RandomSequence::RandomSequence(std::uint32_t seed)
{
    // The seeding of the C library's generator: a Lehmer sequence fills the first 31 words,
    // then 310 outputs are discarded.
    std::int32_t r[344];
    // A zero would make every following Lehmer word zero, so seed 0 gives the same sequence as
    // seed 1.
    r[0] = static_cast<std::int32_t>(seed == 0 ? 1 : seed);
    for (int i = 1; i < 31; ++i) {
        // The product needs 64 bits. A seed above 2^31 - 1 starts negative and the remainder keeps
        // that sign, so the modulus is added back.
        const std::int64_t next = (16807LL * r[i - 1]) % 2147483647LL;
        r[i] = static_cast<std::int32_t>(next < 0 ? next + 2147483647LL : next);
    }
    for (int i = 31; i < 34; ++i)
        r[i] = r[i - 31];
    // The sum is taken unsigned so that it wraps modulo 2^32; signed overflow would be undefined.
    for (int i = 34; i < 344; ++i)
        r[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(r[i - 31]) +
                                         static_cast<std::uint32_t>(r[i - 3]));
    // The oldest kept word, r[310], lands in slot 0, where mIndex starts. The first Next therefore
    // adds slots 3 and 31, which are r[313] and r[341], the words 31 and 3 places before r[344].
    for (int i = 0; i < 34; ++i)
        mState[i] = static_cast<std::uint32_t>(r[310 + i]);
}

std::int32_t RandomSequence::Next()
{
    // mState holds the last 34 words as a ring; the next is word[-31] + word[-3].
    const std::uint32_t value = mState[(mIndex + 3) % 34] + mState[(mIndex + 31) % 34];
    // This slot held the word 34 places back, which no later sum needs.
    mState[mIndex] = value;
    mIndex = (mIndex + 1) % 34;
    // Only the result loses its low bit; the ring keeps the full word for later sums.
    return static_cast<std::int32_t>(value >> 1);
}

void PerlinNoise::Construct(std::uint32_t seed)
{
    RandomSequence random(seed);
    for (int i = 0; i < 256; ++i)
        mPermutation[i] = static_cast<std::uint8_t>(i);
    // Swapping keeps each value 0..255 in the table exactly once. These draws come before the
    // gradient draws, and changing that order would change the noise for every seed.
    for (int p = 0; p < 256; ++p)
        std::swap(mPermutation[p], mPermutation[random.Next() & 255]);
    constexpr float kScale = 1.0f / 1073741824.0f; // 2^-30
    for (int i = 0; i < 256; ++i) {
        // Maps 0 to -1, 2^30 to 0 and the largest draw to 1.
        mGradientX[i] = static_cast<float>(random.Next()) * kScale - 1.0f;
        mGradientY[i] = static_cast<float>(random.Next()) * kScale - 1.0f;
        mGradientZ[i] = static_cast<float>(random.Next()) * kScale - 1.0f;
    }
}

namespace {

float SCurve(float t)
{
    // The slope is 0 at t = 0 and t = 1, so neighbouring cells join without a crease; t = 0.25
    // gives 2.5 × 0.0625 = 0.15625.
    return (3.0f - 2.0f * t) * t * t;
}

float Lerp(float a, float b, float s)
{
    return a + s * (b - a);
}

// The lattice cell below x and the offset into it; false for input that has no cell.
bool Cell(float x, std::int64_t& cell, float& offset)
{
    if (!std::isfinite(x))
        return false;
    const float f = std::floor(x);
    // Beyond 2^62 float has no fraction left; the cell index only matters modulo 256.
    cell = std::fabs(f) < 4.0e18f ? static_cast<std::int64_t>(f) : 0;
    // Rounding down keeps the offset from going negative: x = -0.25 lies in cell -1 at offset
    // 0.75.
    offset = x - f;
    return true;
}

} // namespace

float PerlinNoise::Noise1(float x) const
{
    std::int64_t i = 0;
    float t = 0;
    if (!Cell(x, i, t))
        return 0;
    // One dimension indexes the gradients directly, without the permutation. At x = 2.5 the result
    // is halfway between 0.5 × entry 2 and -0.5 × entry 3.
    const float u = t * mGradientX[i & 255];
    const float v = (t - 1.0f) * mGradientX[(i + 1) & 255];
    return Lerp(u, v, SCurve(t));
}

float PerlinNoise::Noise2(float x, float y) const
{
    std::int64_t i = 0, j = 0;
    float fx = 0, fy = 0;
    if (!Cell(x, i, fx) || !Cell(y, j, fy))
        return 0;
    // The x cell is hashed first, then the y cell is added and hashed again. In aa, ab, ba and bb
    // the first letter is the x side and the second the y side. The mask also wraps negative
    // cells, so the pattern repeats every 256 cells.
    const int a = mPermutation[i & 255];
    const int b = mPermutation[(i + 1) & 255];
    const int j0 = static_cast<int>(j & 255), j1 = static_cast<int>((j + 1) & 255);
    const int aa = mPermutation[(j0 + a) & 255], ab = mPermutation[(j1 + a) & 255];
    const int ba = mPermutation[(j0 + b) & 255], bb = mPermutation[(j1 + b) & 255];
    auto g = [this](int k, float dx, float dy) { return dx * mGradientX[k] + dy * mGradientY[k]; };
    const float sx = SCurve(fx);
    const float bottom = Lerp(g(aa, fx, fy), g(ba, fx - 1.0f, fy), sx);
    const float top = Lerp(g(ab, fx, fy - 1.0f), g(bb, fx - 1.0f, fy - 1.0f), sx);
    return Lerp(bottom, top, SCurve(fy));
}

float PerlinNoise::Noise3(float x, float y, float z) const
{
    std::int64_t i = 0, j = 0, k = 0;
    float fx = 0, fy = 0, fz = 0;
    if (!Cell(x, i, fx) || !Cell(y, j, fy) || !Cell(z, k, fz))
        return 0;
    const int a = mPermutation[i & 255];
    const int b = mPermutation[(i + 1) & 255];
    const int j0 = static_cast<int>(j & 255), j1 = static_cast<int>((j + 1) & 255);
    const int aa = mPermutation[(j0 + a) & 255], ab = mPermutation[(j1 + a) & 255];
    const int ba = mPermutation[(j0 + b) & 255], bb = mPermutation[(j1 + b) & 255];
    const int k0 = static_cast<int>(k & 255), k1 = static_cast<int>((k + 1) & 255);
    // A third lookup adds the z cell to the xy hash, giving each of the eight corners its gradient
    // index.
    auto hash = [this](int kk, int corner) { return mPermutation[(kk + corner) & 255]; };
    auto g = [this](int h, float dx, float dy, float dz) {
        return dx * mGradientX[h] + dy * mGradientY[h] + dz * mGradientZ[h];
    };
    const float sx = SCurve(fx), sy = SCurve(fy), sz = SCurve(fz);
    const float front =
        Lerp(Lerp(g(hash(k0, aa), fx, fy, fz), g(hash(k0, ba), fx - 1, fy, fz), sx),
             Lerp(g(hash(k0, ab), fx, fy - 1, fz), g(hash(k0, bb), fx - 1, fy - 1, fz), sx), sy);
    const float back = Lerp(
        Lerp(g(hash(k1, aa), fx, fy, fz - 1), g(hash(k1, ba), fx - 1, fy, fz - 1), sx),
        Lerp(g(hash(k1, ab), fx, fy - 1, fz - 1), g(hash(k1, bb), fx - 1, fy - 1, fz - 1), sx), sy);
    return Lerp(front, back, sz);
}

float PerlinNoise::Noise1FromNormalValue(float x, int octave) const
{
    // Clamping first keeps the shift count valid and the factor between 2 and 512.
    octave = octave < 0 ? 0 : (octave > 8 ? 8 : octave);
    return Noise1(static_cast<float>(1 << (octave + 1)) * x);
}

int PerlinNoise::OctaveFromFrequency(double frequency)
{
    if (!(frequency > 0))
        return 0;
    // A frequency of 100 has log2 of about 6.64 and gives 6. Infinity passes the next test and
    // ends at 8 without being cast to int.
    const double octave = std::trunc(std::log2(frequency));
    if (!(octave > 0))
        return 0;
    return octave < 8 ? static_cast<int>(octave) : 8;
}

const PerlinNoise& PerlinNoise::Singleton()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const PerlinNoise sSingleton(kSingletonSeed);
    return sSingleton;
}

} // namespace CoreGeometry
