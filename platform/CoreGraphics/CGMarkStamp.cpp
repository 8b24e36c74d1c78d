#include "CoreGraphics/CGMarkStamp.h"
#include "CoreGraphics/CGInternal.h"

namespace CGDetail {

bool MarkStamps::Matches(const Key& a, const Key& b)
{
    if (a.road != b.road || a.count != b.count)
        return false;
    // Written so that a value that is not a number matches nothing.
    for (int i = 0; i < a.count; ++i)
        if (!(std::abs(a.values[i] - b.values[i]) <= kMatch))
            return false;
    return true;
}

MarkStamps::Found MarkStamps::Find(const Key& key)
{
    // The hash's top bits take in every bit of every value, and of the road.
    Slot& slot =
        mSlots[(key.hash ^ std::uint64_t(key.road)) * 0x9E3779B97F4A7C15ULL >> (64 - kSlotBits)];
    Gate& gate = mGates[int(key.road)];
    if (!Matches(slot.key, key)) {
        // A key seen for the first time is only remembered: marks that never repeat cost no
        // more than this.
        gate.misses = std::min(gate.misses + 1, kColdMisses);
        slot.key.road = key.road;
        slot.key.count = key.count;
        for (int i = 0; i < key.count; ++i)
            slot.key.values[i] = key.values[i];
        slot.stamp.mReady = false;
        slot.sightings = 1;
        return {};
    }
    gate.misses = 0;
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

bool AddPath(MarkStamps::Key& key, const QPainterPath& path, int originX, int originY, int spare)
{
    const int count = path.elementCount();
    // Two values a point, and the types packed 13 to a value (small enough to hash by their
    // bits as Key::Add hashes any value).
    constexpr int kTypesPerValue = 13;
    if (key.count + 2 * count + (count + kTypesPerValue - 1) / kTypesPerValue + spare >
        MarkStamps::kMaxValues)
        return false;
    std::uint64_t types = 0;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        key.Add(e.x - originX);
        key.Add(e.y - originY);
        types = types << 2 | std::uint64_t(e.type);
        if ((i + 1) % kTypesPerValue == 0 || i + 1 == count) {
            // Led by a one bit, so that a word of fewer types is told from a word of more.
            key.Add(double(types | std::uint64_t(1) << 2 * ((i % kTypesPerValue) + 1)));
            types = 0;
        }
    }
    return true;
}

} // namespace CGDetail

void CGContextSetStampsRepeatedMarks(CGContextRef context, bool stamps)
{
    if (context)
        context->stampMarks = stamps;
}
