// Marks that are the same in all but where they lie, worked out once and stamped.
//
// A screen draws thousands of marks of one shape, size and pen that differ only by their
// position (their colour and alpha are the blend's, not the coverage's). A stamp is the coverage
// of one such mark as its own road swept it over the mark's whole box, unclipped: the runs of
// coverage bytes, row by row, relative to a whole-pixel origin. A later mark of the same key is
// blended from the stamp's rows moved by whole pixels and cut to the clip, in place of preparing
// and sweeping its figure again; the clip, soft mask, alpha and colour stay the blend's.
//
// The key is the road and everything that shapes the coverage in device pixels, relative to the
// origin: the figure's sub-pixel phase, radii, sides or corners, pen half-widths, joins, caps and
// miter limits, a path's points, element types and fill rule, and the transform's linear terms
// where the road strokes in user space. A path added whole from a path object is keyed by that
// object and its element count instead of its points (objects only grow at their end), with the
// transform it was added under. A mark hits a stamp when each of its key values lies
// within kMatch pixels of the stored one, so a stamped mark's coverage is that of a mark at most
// kMatch away, moved by whole pixels: within a level of what its own sweep gives (the float sums
// of the moved figure round a little differently too). A changed transform, pen or join simply
// misses.
//
// Most screens of varying marks never hit, so a miss costs little: a direct-mapped table on a
// hash of the quantised key; the first sighting of a key only remembers it (the mark is drawn as
// ever), the second captures the stamp, later ones are stamped. Marks whose coverage does not
// fit a stamp (kMaxRuns runs, kMaxBytes bytes) are remembered as such and drawn as ever. A road
// whose last kColdMisses look-ups found nothing looks up only every kColdEvery-th mark until one
// hits again, so that a screen whose marks all differ hardly pays for the table at all; which
// marks are looked up changes only which of them are drawn from a stamp.
#pragma once

#include "CoreGraphics/CGContext.h"

#include <QPainterPath>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace CGDetail {

class MarkStamps {
public:
    enum class Road : std::uint8_t {
        None,
        EllipseFill,
        EllipseStroke,
        RoundRectFill,
        RoundRectStroke,
        PolygonFill,
        PolygonRing,
        PathFill,
        PathStroke,
        HeldPathFill, // a path keyed as the path object it was added from (see Held)
        HeldPathStroke,
    };
    // Key values within this of each other (pixels, or the unit of the value) match.
    static constexpr double kMatch = 1.0 / 1024;
    // Enough for a path of some 110 elements and its pen (a flower of 16 curved petals).
    static constexpr int kMaxValues = 256;
    // Keys of up to kShortValues values (every figure's, a path object's, a path's of a few
    // points) take one of kSlots slots; longer ones one of kLongSlots, which keep room for
    // kMaxValues. So the table holds many stamps, in under a megabyte.
    static constexpr int kShortValues = 24;
    static constexpr int kSlotBits = 9;
    static constexpr int kSlots = 1 << kSlotBits;
    static constexpr int kLongSlotBits = 5;
    static constexpr int kLongSlots = 1 << kLongSlotBits;
    static constexpr int kMaxRuns = 64;
    static constexpr int kMaxBytes = 768;

    // A mark's key: its road and values, relative to its whole-pixel origin, and their hash,
    // taken as they are added. Each value counts in steps of kMatch, rounded to the nearest step
    // by adding 1.5 × 2^52 (the sum's low bits are then the step, for values under 2^41; others
    // hash as whatever bits they give): keys that match mostly hash alike, and those that
    // straddle a step only miss (they are never mistaken for each other: Find compares the
    // values). No branch and no conversion, so that the many marks that never repeat pay little
    // for the look-up.
    struct Key {
        Road road = Road::None;
        int count = 0;
        std::uint64_t hash = 0;
        double values[kMaxValues];
        void Add(double value)
        {
            constexpr double kRound = 6755399441055744.0;
            values[count++] = value;
            hash = (hash ^ std::bit_cast<std::uint64_t>(value * 1024 + kRound)) *
                   0x9E3779B97F4A7C15ULL;
        }
    };

    // The coverage runs of one mark, relative to its origin.
    class Stamp {
    public:
        // Calls row(y, x, count, coverage) for the stamp's runs moved to `originX`, `originY` and
        // cut to `clip`, from the top.
        template <class Row>
        void Sweep(const QRect& clip, int originX, int originY, Row&& row) const
        {
            const int left = clip.left() - originX, right = clip.right() + 1 - originX;
            const int top = clip.top() - originY, bottom = clip.bottom() + 1 - originY;
            for (int i = 0; i < mRuns; ++i) {
                const Run& run = mRun[i];
                if (run.y < top || run.y >= bottom)
                    continue;
                const int from = std::max<int>(run.x, left);
                const int to = std::min<int>(run.x + run.count, right);
                if (from < to)
                    row(originY + run.y, originX + from, to - from,
                        static_cast<const std::uint8_t*>(mBytes + run.offset + (from - run.x)));
            }
        }
        // The bounds its road gave the figure when it was captured, moved to the origin (Qt
        // pixel space): what the direct clip of a stamped mark is worked out from.
        QRectF Bounds(int originX, int originY) const
        {
            return mBounds.translated(originX, originY);
        }

    private:
        friend class MarkStamps;
        struct Run {
            std::int16_t y, x, count;
            std::uint16_t offset;
        };
        int mRuns = 0, mUsed = 0;
        QRectF mBounds;      // relative to the origin
        bool mReady = false; // captured since Find last handed it out to capture
        bool mFits = true;   // and the runs fitted
        Run mRun[kMaxRuns];
        std::uint8_t mBytes[kMaxBytes];
    };

    // What Find makes of a key: a stamp to draw from, a stamp to capture (the mark is prepared,
    // swept into Capture, then drawn from the stamp), or neither (the mark is drawn as ever).
    struct Found {
        const Stamp* stamp = nullptr;
        Stamp* capture = nullptr;
    };
    Found Find(const Key& key);
    // The stamp Find would hand out to draw from, or null; on a miss the key is neither
    // remembered nor counted (Find does that, once per mark, where the mark goes on to its road).
    const Stamp* Ready(const Key& key);

    // The key of a fill or stroke of a path still held as the path object it was added from
    // (CGContext.cpp: HeldPath, StampHeldPath), made before the path is built so that a mark
    // whose stamp is Ready never builds it, and left for the look-up of the mark's road once its
    // bounds are known; its road None where the mark has none. `worth` false where the mark is
    // not looked up; (originX, originY) the whole-pixel origin its stamp lies against; `settled`
    // once the mark was drawn from a stamp or its road looked the key up.
    struct Held {
        Key key;
        int originX = 0, originY = 0;
        bool worth = false;
        bool settled = false;
    };
    Held held;
    // Counts a look-up of `road` that found nothing: Find's misses, and a mark of a held path
    // whose stamp was not Ready and whose road never looked its key up (another road took it).
    void Missed(Road road)
    {
        Gate& gate = mGates[int(road)];
        gate.misses = std::min(gate.misses + 1, kColdMisses);
    }

    // Whether a mark of `road` is worth a look-up (see above): call it once per mark, before
    // building the key.
    bool Worth(Road road)
    {
        Gate& gate = mGates[int(road)];
        if (gate.misses < kColdMisses)
            return true;
        if (--gate.wait > 0)
            return false;
        gate.wait = kColdEvery;
        return true;
    }
    static constexpr int kColdMisses = 32;
    static constexpr int kColdEvery = 16;
    // The sighting of a key that captures its stamp.
    static constexpr int kSightings = 2;

    // Records the runs that `sweep(row)` hands out and the figure's `bounds` (Qt pixel space),
    // relative to the origin, into `stamp`; false (the slot then draws its marks as ever) where
    // the runs do not fit.
    template <class Sweep>
    static bool Capture(Stamp& stamp, int originX, int originY, const QRectF& bounds, Sweep&& sweep)
    {
        stamp.mRuns = 0;
        stamp.mUsed = 0;
        stamp.mFits = true;
        stamp.mReady = true;
        sweep([&](int y, int x, int count, const std::uint8_t* coverage) {
            if (count <= 0 || !stamp.mFits)
                return;
            const int ry = y - originY, rx = x - originX;
            if (stamp.mRuns == kMaxRuns || stamp.mUsed + count > kMaxBytes || ry < -16384 ||
                ry > 16383 || rx < -16384 || rx > 16383) {
                stamp.mFits = false;
                return;
            }
            stamp.mRun[stamp.mRuns++] = {std::int16_t(ry), std::int16_t(rx), std::int16_t(count),
                                         std::uint16_t(stamp.mUsed)};
            std::copy(coverage, coverage + count, stamp.mBytes + stamp.mUsed);
            stamp.mUsed += count;
        });
        stamp.mBounds = bounds.translated(-originX, -originY);
        return stamp.mFits;
    }

private:
    // What a look-up of a slot reads first: its key's road, count and hash, the sightings of the
    // key until its stamp is captured, and whether the slot's stamp was handed out for this key
    // (its mReady then tells whether it was captured). The entries are kept apart from the
    // keys' values, and these from the stamps, so that the look-ups of the many marks that never
    // repeat stay within a table small enough for the nearest caches; a stamp is read only where
    // its key is found.
    struct Entry {
        Road road = Road::None;
        bool current = false;
        std::uint8_t sightings = 0;
        int count = 0;
        std::uint64_t hash = 0;
    };
    struct Gate {
        int misses = 0; // look-ups in a row that found nothing
        int wait = 0;   // marks until the next look-up, once cold
    };
    static bool Matches(const Entry& entry, const double* values, const Key& key);
    Found FindIn(Entry& entry, double* values, Stamp& stamp, const Key& key);
    const Stamp* ReadyIn(const Entry& entry, const double* values, Stamp& stamp, const Key& key);
    // The key's slot in a table of 2^bits: the hash's top bits take in every bit of every value,
    // and of the road.
    static std::size_t SlotIndex(const Key& key, int bits)
    {
        return std::size_t((key.hash ^ std::uint64_t(key.road)) * 0x9E3779B97F4A7C15ULL >>
                           (64 - bits));
    }
    Gate mGates[int(Road::HeldPathStroke) + 1];
    Entry mEntries[kSlots];
    Entry mLongEntries[kLongSlots];
    double mValues[kSlots][kShortValues];
    double mLongValues[kLongSlots][kMaxValues];
    Stamp mStamps[kSlots];
    Stamp mLongStamps[kLongSlots];
};

// Adds the points of `path` (Qt pixel space), relative to (`originX`, `originY`), and its
// element types to `key`, with room left for `spare` values more; false where they do not fit.
// Two paths whose keys match have the same elements, each point within kMatch of the other's
// moved by the difference of their origins.
bool AddPath(MarkStamps::Key& key, const QPainterPath& path, int originX, int originY, int spare);

// The pixel box a sweep of a figure within `bounds` may touch, as DirectClip grows bounds (see
// CGContext.cpp), but not cut to the device: what a stamp is captured over.
inline QRect StampBox(const QRectF& bounds)
{
    return QRect(QPoint(int(std::floor(bounds.left())) - 1, int(std::floor(bounds.top())) - 1),
                 QPoint(int(std::ceil(bounds.right())), int(std::ceil(bounds.bottom()))));
}

} // namespace CGDetail

// Draws marks that repeat one another from stamps (the default), or each mark from its own
// sweep: the reference the stamps are tested against. Nothing for a null context.
void CGContextSetStampsRepeatedMarks(CGContextRef context, bool stamps);
