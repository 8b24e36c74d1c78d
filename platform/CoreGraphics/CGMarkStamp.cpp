#include "CoreGraphics/CGMarkStamp.h"
#include "CoreGraphics/CGInternal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CGDetail {

namespace {

// Whether each of the first `count` values lies within MarkStamps::kMatch of the stored one (a
// value that is not a number lies within none), read to the end without a branch per value.
bool AllWithin(const double* stored, const double* values, int count)
{
    constexpr double kMatch = MarkStamps::kMatch;
    int i = 0;
    bool match = true;
#if defined(__SSE2__)
    // Two values at a time: the same differences, magnitudes and comparisons.
    const __m128d sign = _mm_set1_pd(-0.0), limit = _mm_set1_pd(kMatch);
    __m128d within = _mm_cmpeq_pd(limit, limit);
    for (; i + 2 <= count; i += 2) {
        const __m128d difference = _mm_sub_pd(_mm_loadu_pd(stored + i), _mm_loadu_pd(values + i));
        within = _mm_and_pd(within, _mm_cmple_pd(_mm_andnot_pd(sign, difference), limit));
    }
    match = _mm_movemask_pd(within) == 3;
#endif
    for (; i < count; ++i)
        match &= std::abs(stored[i] - values[i]) <= kMatch;
    return match;
}

} // namespace

inline bool MarkStamps::Matches(const Entry& entry, const double* values, const Key& key)
{
    if (entry.road != key.road || entry.count != key.count)
        return false;
    // Keys of another hash seldom match and mostly differ in their first values: they stop at
    // the first value too far. Those of the same hash mostly match and are read to their end
    // anyway (paths' keys are long).
    if (entry.hash != key.hash) {
        for (int i = 0; i < key.count; ++i)
            if (!(std::abs(values[i] - key.values[i]) <= kMatch))
                return false;
        return true;
    }
    return AllWithin(values, key.values, key.count);
}

MarkStamps::Found MarkStamps::FindIn(Entry& entry, double* values, Stamp& stamp, const Key& key)
{
    if (!Matches(entry, values, key)) {
        // A key seen for the first time is only remembered: marks that never repeat cost no
        // more than this.
        Missed(key.road);
        entry.road = key.road;
        entry.count = key.count;
        entry.hash = key.hash;
        entry.current = false;
        entry.sightings = 1;
        std::copy(key.values, key.values + key.count, values);
        return {};
    }
    mGates[int(key.road)].misses = 0;
    if (!entry.current || !stamp.mReady) {
        // A stamp is captured for a key seen kSightings times. Waiting for a third sighting would
        // spare pairs of near marks a capture they never use, but screens whose phases drift
        // by the roundings of their positions see many keys only a few times a frame, and lose
        // more by it.
        if (entry.sightings < kSightings)
            ++entry.sightings;
        if (entry.sightings < kSightings)
            return {};
        // Handed out for this key; ready once captured.
        entry.current = true;
        stamp.mReady = false;
        return {nullptr, &stamp};
    }
    return {stamp.mFits ? &stamp : nullptr, nullptr};
}

MarkStamps::Found MarkStamps::Find(const Key& key)
{
    if (key.count <= kShortValues) {
        const std::size_t i = SlotIndex(key, kSlotBits);
        return FindIn(mEntries[i], mValues[i], mStamps[i], key);
    }
    const std::size_t i = SlotIndex(key, kLongSlotBits);
    return FindIn(mLongEntries[i], mLongValues[i], mLongStamps[i], key);
}

const MarkStamps::Stamp* MarkStamps::ReadyIn(const Entry& entry, const double* values, Stamp& stamp,
                                             const Key& key)
{
    if (!entry.current || !Matches(entry, values, key) || !stamp.mReady || !stamp.mFits)
        return nullptr;
    mGates[int(key.road)].misses = 0;
    return &stamp;
}

const MarkStamps::Stamp* MarkStamps::Ready(const Key& key)
{
    if (key.count <= kShortValues) {
        const std::size_t i = SlotIndex(key, kSlotBits);
        return ReadyIn(mEntries[i], mValues[i], mStamps[i], key);
    }
    const std::size_t i = SlotIndex(key, kLongSlotBits);
    return ReadyIn(mLongEntries[i], mLongValues[i], mLongStamps[i], key);
}

bool AddPath(MarkStamps::Key& key, const QPainterPath& path, int originX, int originY, int spare)
{
    const int count = path.elementCount();
    // Two values a point, and the types packed 13 to a value (small enough to hash by their
    // bits as Key::Add hashes any value).
    constexpr int kTypesPerValue = 13;
    if (key.count + 2 * count + (count + kTypesPerValue - 1) / kTypesPerValue + spare >
        MarkStamps::kMaxValues)
        return false;
    // Hashed as Key::Add hashes, but in three chains side by side (the points' x, their y and
    // the type words), folded into the key's hash at the end: paths are long.
    constexpr double kRound = 6755399441055744.0;
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hashX = 0, hashY = 0, hashTypes = 0;
    double* out = key.values + key.count;
    const double ox = originX, oy = originY;
    std::uint64_t types = 1; // led by a one bit, so that a word of fewer types is told apart
    int left = kTypesPerValue;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        const double x = e.x - ox, y = e.y - oy;
        *out++ = x;
        *out++ = y;
        hashX = (hashX ^ std::bit_cast<std::uint64_t>(x * 1024 + kRound)) * kMix;
        hashY = (hashY ^ std::bit_cast<std::uint64_t>(y * 1024 + kRound)) * kMix;
        types = types << 2 | std::uint64_t(e.type);
        if (--left == 0 || i + 1 == count) {
            *out++ = double(types);
            hashTypes = (hashTypes ^ types) * kMix;
            types = 1;
            left = kTypesPerValue;
        }
    }
    key.count = int(out - key.values);
    key.hash = (((key.hash ^ hashX) * kMix ^ hashY) * kMix ^ hashTypes) * kMix;
    return true;
}

} // namespace CGDetail

void CGContextSetStampsRepeatedMarks(CGContextRef context, bool stamps)
{
    if (context)
        context->stampMarks = stamps;
}
