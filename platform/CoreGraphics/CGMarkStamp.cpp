#include "CoreGraphics/CGMarkStamp.h"
#include "CoreGraphics/CGInternal.h"

namespace CGDetail {

template <int N>
bool MarkStamps::Matches(const Slot<N>& slot, const Key& key)
{
    if (slot.road != key.road || slot.count != key.count)
        return false;
    // Written so that a value that is not a number matches nothing, and without a branch per
    // value (paths' keys are long, and a matching key is read to its end anyway).
    bool match = true;
    for (int i = 0; i < key.count; ++i)
        match &= std::abs(slot.values[i] - key.values[i]) <= kMatch;
    return match;
}

template <int N>
MarkStamps::Found MarkStamps::FindIn(Slot<N>& slot, const Key& key)
{
    if (!Matches(slot, key)) {
        // A key seen for the first time is only remembered: marks that never repeat cost no
        // more than this.
        Missed(key.road);
        slot.road = key.road;
        slot.count = key.count;
        for (int i = 0; i < key.count; ++i)
            slot.values[i] = key.values[i];
        slot.stamp.mReady = false;
        slot.sightings = 1;
        return {};
    }
    mGates[int(key.road)].misses = 0;
    if (!slot.stamp.mReady) {
        // A stamp is captured for a key seen kSightings times. Waiting for a third sighting would
        // spare pairs of near marks a capture they never use, but screens whose phases drift
        // by the roundings of their positions see many keys only a few times a frame, and lose
        // more by it.
        if (++slot.sightings < kSightings)
            return {};
        return {nullptr, &slot.stamp};
    }
    return {slot.stamp.mFits ? &slot.stamp : nullptr, nullptr};
}

MarkStamps::Found MarkStamps::Find(const Key& key)
{
    if (key.count <= kShortValues)
        return FindIn(mSlots[SlotIndex(key, kSlotBits)], key);
    return FindIn(mLongSlots[SlotIndex(key, kLongSlotBits)], key);
}

template <int N>
const MarkStamps::Stamp* MarkStamps::ReadyIn(Slot<N>& slot, const Key& key)
{
    if (!slot.stamp.mReady || !slot.stamp.mFits || !Matches(slot, key))
        return nullptr;
    mGates[int(key.road)].misses = 0;
    return &slot.stamp;
}

const MarkStamps::Stamp* MarkStamps::Ready(const Key& key)
{
    if (key.count <= kShortValues)
        return ReadyIn(mSlots[SlotIndex(key, kSlotBits)], key);
    return ReadyIn(mLongSlots[SlotIndex(key, kLongSlotBits)], key);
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
