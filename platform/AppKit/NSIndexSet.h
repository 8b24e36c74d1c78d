// Foundation's index sets: a sorted set of unsigned indexes, kept as disjoint ranges, so that a
// set of a few long runs stays small whatever the indexes are.
//
// NSIndexSet is a value type here (the mutable and immutable classes are one). It archives itself
// in keyed archives under the class name "NSIndexSet" with the keys "NSRangeCount" (a number) and
// "NSRanges" (an array of numbers, location then length for each range, in ascending order). The
// decoder takes outside input (drag data from other processes): it refuses ranges that are empty,
// out of order, overlapping or touching, that run past the largest index, and more than
// kMaxArchivedRanges of them.
//
// Thread-safe as a value.
#pragma once

#include "AppKit/NSKeyedArchiver.h"
#include "AppKit/NSRange.h"

#include <QMetaType>

#include <optional>
#include <vector>

// The index that is not there (NSNotFound).
inline constexpr NSUInteger NSNotFound = 0xFFFFFFFFu;

class NSIndexSet {
public:
    // The empty set.
    NSIndexSet() = default;
    // indexSetWithIndex:
    explicit NSIndexSet(NSUInteger index);
    // indexSetWithIndexesInRange: (an empty range gives the empty set). The range must end at or
    // below NSNotFound.
    explicit NSIndexSet(NSRange range);

    NSUInteger count() const;
    bool isEmpty() const { return mRanges.empty(); }
    // NSNotFound when empty.
    NSUInteger firstIndex() const;
    NSUInteger lastIndex() const;
    // The next index above (or below) `index`, or NSNotFound.
    NSUInteger indexGreaterThanIndex(NSUInteger index) const;
    NSUInteger indexLessThanIndex(NSUInteger index) const;
    bool containsIndex(NSUInteger index) const;
    bool containsIndexesInRange(NSRange range) const;
    // The indexes in ascending order.
    std::vector<NSUInteger> indexes() const;
    // The disjoint, non-touching ranges in ascending order.
    const std::vector<NSRange>& ranges() const { return mRanges; }

    void addIndex(NSUInteger index);
    void addIndexesInRange(NSRange range);
    void removeIndex(NSUInteger index);
    void removeIndexesInRange(NSRange range);
    void removeAllIndexes() { mRanges.clear(); }

    friend bool operator==(const NSIndexSet& a, const NSIndexSet& b)
    {
        return a.mRanges == b.mRanges;
    }

    // Keyed coding (see the file comment).
    static constexpr std::size_t kMaxArchivedRanges = 1u << 20;
    void encodeWithCoder(NSCoder& coder) const;
    static std::optional<NSIndexSet> initWithCoder(const NSCoder& coder);

private:
    std::vector<NSRange> mRanges;
};
Q_DECLARE_METATYPE(NSIndexSet)

// The index set a QVariant holds; nullopt for anything else.
std::optional<NSIndexSet> NSIndexSetFromVariant(const QVariant& value);
// Registers the keyed-coding class (the two calls below do it; calling it again is harmless).
void NSIndexSetRegisterArchiving();

// The keyed archive of `set` under `key` (the platform's archivedDataWithRootObject:, whose key
// is "root"); nullopt with the reason when it cannot be written.
std::optional<QByteArray> NSIndexSetArchivedData(const NSIndexSet& set,
                                                 const QString& key = QStringLiteral("root"),
                                                 QString* error = nullptr);
// The index set archived under `key`; nullopt with the reason when the archive is refused or
// holds something else there.
std::optional<NSIndexSet> NSIndexSetFromArchivedData(const QByteArray& data,
                                                     const QString& key = QStringLiteral("root"),
                                                     QString* error = nullptr);
