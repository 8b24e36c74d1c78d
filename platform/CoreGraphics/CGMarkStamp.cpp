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

std::uint64_t MarkStamps::Hash(const Key& key)
{
    // Each value in steps of kMatch: keys that match mostly fall in one slot, and those that
    // straddle a step only miss (they are never mistaken for each other: Matches decides).
    std::uint64_t hash = std::uint64_t(key.road) * 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < key.count; ++i) {
        const double steps = key.values[i] * 1024;
        const auto q = steps > -1e15 && steps < 1e15
                           ? std::int64_t(steps + (steps < 0 ? -0.5 : 0.5))
                           : std::int64_t(0);
        hash = (hash ^ std::uint64_t(q)) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 29;
    }
    return hash ^ (hash >> 32);
}

MarkStamps::Found MarkStamps::Find(const Key& key)
{
    Slot& slot = mSlots[Hash(key) % kSlots];
    if (!Matches(slot.key, key)) {
        // A key seen for the first time is only remembered: marks that never repeat cost no
        // more than this.
        slot.key.road = key.road;
        slot.key.count = key.count;
        std::copy(key.values, key.values + key.count, slot.key.values);
        slot.stamp.mReady = false;
        return {};
    }
    if (!slot.stamp.mReady)
        return {nullptr, &slot.stamp};
    return {slot.stamp.mFits ? &slot.stamp : nullptr, nullptr};
}

} // namespace CGDetail

void CGContextSetStampsRepeatedMarks(CGContextRef context, bool stamps)
{
    if (context)
        context->stampMarks = stamps;
}
