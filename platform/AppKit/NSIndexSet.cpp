/*
 * Keeps a set of indexes as a vector of ranges in ascending order, merged where they overlap or
 * touch, and the lookups rely on that form. Adding and removing build a new vector in one pass
 * over the old one and then move it in. The decoder holds archived ranges to the same order before
 * it hands back a set. The functions at the end carry a set through a QVariant into and out of a
 * keyed archive, registering the class first.
 */
#include "AppKit/NSIndexSet.h"

#include <QVariantList>

#include <algorithm>
#include <mutex>

namespace {

// The end is exclusive: a range at 2 with length 3 ends at 5 and its last index is 4.
std::uint64_t End(const NSRange& range)
{
    return NSMaxRange(range);
}

// A whole number in 0..limit held by a decoded value; nullopt for anything else.
std::optional<std::uint64_t> WholeNumber(const QVariant& value, std::uint64_t limit)
{
    bool ok = false;
    // Signed and unsigned values are read apart, so that a negative number is caught before the
    // cast and a large unsigned one is not taken for negative. Bools, doubles and strings fall to
    // the default and are refused.
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long: {
        const qlonglong number = value.toLongLong(&ok);
        if (!ok || number < 0 || std::uint64_t(number) > limit)
            return std::nullopt;
        return std::uint64_t(number);
    }
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::ULong: {
        const qulonglong number = value.toULongLong(&ok);
        if (!ok || number > limit)
            return std::nullopt;
        return std::uint64_t(number);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

NSIndexSet::NSIndexSet(NSUInteger index)
{
    addIndex(index);
}

NSIndexSet::NSIndexSet(NSRange range)
{
    addIndexesInRange(range);
}

NSUInteger NSIndexSet::count() const
{
    // Summed in 64 bits and capped at NSNotFound, so a large total cannot wrap to a small count.
    std::uint64_t total = 0;
    for (const NSRange& range : mRanges)
        total += range.length;
    return NSUInteger(std::min<std::uint64_t>(total, NSNotFound));
}

NSUInteger NSIndexSet::firstIndex() const
{
    return mRanges.empty() ? NSNotFound : mRanges.front().location;
}

NSUInteger NSIndexSet::lastIndex() const
{
    return mRanges.empty() ? NSNotFound : NSUInteger(End(mRanges.back()) - 1);
}

NSUInteger NSIndexSet::indexGreaterThanIndex(NSUInteger index) const
{
    for (const NSRange& range : mRanges) {
        // Skips ranges with nothing above the index. With 2..4 and 8..9 held, index 3 gives max(2,
        // 4) = 4, while index 4 skips the first range (5 <= 5) and gives 8. Past this test index +
        // 1 lies below the range's end, so it cannot wrap.
        if (End(range) <= std::uint64_t(index) + 1)
            continue;
        return std::max<NSUInteger>(range.location, index + 1);
    }
    return NSNotFound;
}

NSUInteger NSIndexSet::indexLessThanIndex(NSUInteger index) const
{
    // Walks from the top, so the first range that starts below the index holds the answer. With
    // 2..4 and 8..9 held, index 9 gives min(9, 8) = 8 and index 7 gives min(4, 6) = 4. Index 0
    // skips them all, so index - 1 is not computed for it.
    for (auto it = mRanges.rbegin(); it != mRanges.rend(); ++it) {
        if (it->location >= index)
            continue;
        return NSUInteger(std::min<std::uint64_t>(End(*it) - 1, index - 1));
    }
    return NSNotFound;
}

bool NSIndexSet::containsIndex(NSUInteger index) const
{
    return containsIndexesInRange(NSMakeRange(index, 1));
}

bool NSIndexSet::containsIndexesInRange(NSRange range) const
{
    // An empty range counts as not contained, whatever the set holds.
    if (range.length == 0)
        return false;
    // One held range must cover the whole request. That is enough because touching ranges are
    // merged, so a run of indexes is not split over two of them.
    for (const NSRange& held : mRanges) {
        if (held.location <= range.location && End(range) <= End(held))
            return true;
    }
    return false;
}

std::vector<NSUInteger> NSIndexSet::indexes() const
{
    // Writes out each index, so one long run costs memory in proportion to its length; ranges()
    // avoids that.
    std::vector<NSUInteger> out;
    out.reserve(count());
    for (const NSRange& range : mRanges) {
        for (std::uint64_t i = range.location; i < End(range); ++i)
            out.push_back(NSUInteger(i));
    }
    return out;
}

void NSIndexSet::addIndex(NSUInteger index)
{
    addIndexesInRange(NSMakeRange(index, 1));
}

void NSIndexSet::addIndexesInRange(NSRange range)
{
    if (range.length == 0)
        return;
    std::uint64_t start = range.location;
    std::uint64_t end = std::min<std::uint64_t>(End(range), NSNotFound);
    std::vector<NSRange> merged;
    merged.reserve(mRanges.size() + 1);
    bool placed = false;
    // Ranges wholly below are copied, those that overlap or touch are absorbed, and the grown
    // range goes in before the first one wholly above. With 2..4 and 8..9 held, adding 5..7 (start
    // 5, end 8) touches both: start becomes 2, end becomes 10, and one range of length 8 is left.
    for (const NSRange& held : mRanges) {
        if (End(held) < start) {
            merged.push_back(held);
        } else if (held.location > end) {
            if (!placed) {
                merged.push_back(NSMakeRange(NSUInteger(start), NSUInteger(end - start)));
                placed = true;
            }
            merged.push_back(held);
        } else {
            // Overlapping or touching: grow the new range over it.
            start = std::min<std::uint64_t>(start, held.location);
            end = std::max(end, End(held));
        }
    }
    // No held range lay wholly above, so the new one goes last; this also covers an empty set.
    if (!placed)
        merged.push_back(NSMakeRange(NSUInteger(start), NSUInteger(end - start)));
    mRanges = std::move(merged);
}

void NSIndexSet::removeIndex(NSUInteger index)
{
    removeIndexesInRange(NSMakeRange(index, 1));
}

void NSIndexSet::removeIndexesInRange(NSRange range)
{
    if (range.length == 0)
        return;
    const std::uint64_t start = range.location;
    const std::uint64_t end = End(range);
    std::vector<NSRange> kept;
    // One more at most: only a removal strictly inside a single range splits it, and that removal
    // touches no other.
    kept.reserve(mRanges.size() + 1);
    for (const NSRange& held : mRanges) {
        if (End(held) <= start || held.location >= end) {
            kept.push_back(held);
            continue;
        }
        // Keeps what sticks out on either side. Removing 4..6 from 2..9 leaves 2..3 here and 7..9
        // below.
        if (held.location < start)
            kept.push_back(NSMakeRange(held.location, NSUInteger(start - held.location)));
        if (End(held) > end)
            kept.push_back(NSMakeRange(NSUInteger(end), NSUInteger(End(held) - end)));
    }
    mRanges = std::move(kept);
}

void NSIndexSet::encodeWithCoder(NSCoder& coder) const
{
    QVariantList numbers;
    numbers.reserve(qsizetype(mRanges.size() * 2));
    for (const NSRange& range : mRanges) {
        numbers.append(qlonglong(range.location));
        numbers.append(qlonglong(range.length));
    }
    coder.encodeObject(qlonglong(mRanges.size()), QStringLiteral("NSRangeCount"));
    coder.encodeObject(numbers, QStringLiteral("NSRanges"));
}

std::optional<NSIndexSet> NSIndexSet::initWithCoder(const NSCoder& coder)
{
    const std::optional<std::uint64_t> rangeCount =
        WholeNumber(coder.decodeObjectForKey(QStringLiteral("NSRangeCount")), kMaxArchivedRanges);
    const QVariant numbersValue = coder.decodeObjectForKey(QStringLiteral("NSRanges"));
    if (!rangeCount || numbersValue.metaType().id() != QMetaType::QVariantList) {
        coder.failWithError(QStringLiteral("NSIndexSet: no range count or ranges"));
        return std::nullopt;
    }
    const QVariantList numbers = numbersValue.toList();
    if (std::uint64_t(numbers.size()) != *rangeCount * 2) {
        coder.failWithError(QStringLiteral("NSIndexSet: the ranges do not match their count"));
        return std::nullopt;
    }
    // The size was checked above, so each location has its length beside it and the reserve is
    // bounded by kMaxArchivedRanges.
    NSIndexSet set;
    set.mRanges.reserve(std::size_t(*rangeCount));
    // The first range is exempt from the order test, or one starting at 0 would be refused. After
    // 2 with length 3 the end is 5, so a next location of 5 touches and is refused, while 6
    // passes.
    std::uint64_t previousEnd = 0;
    for (qsizetype i = 0; i < numbers.size(); i += 2) {
        const std::optional<std::uint64_t> location = WholeNumber(numbers[i], NSNotFound - 1);
        const std::optional<std::uint64_t> length = WholeNumber(numbers[i + 1], NSNotFound);
        // Ranges must be ascending, non-empty and apart, and end at or below NSNotFound.
        if (!location || !length || *length == 0 || *location + *length > NSNotFound ||
            (i > 0 && *location <= previousEnd)) {
            coder.failWithError(QStringLiteral("NSIndexSet: a range is out of order or bounds"));
            return std::nullopt;
        }
        set.mRanges.push_back(NSMakeRange(NSUInteger(*location), NSUInteger(*length)));
        previousEnd = *location + *length;
    }
    return set;
}

std::optional<NSIndexSet> NSIndexSetFromVariant(const QVariant& value)
{
    // The type must match exactly; no QVariant conversion is tried.
    if (value.metaType() != QMetaType::fromType<NSIndexSet>())
        return std::nullopt;
    return value.value<NSIndexSet>();
}

void NSIndexSetRegisterArchiving()
{
    // Both archive functions below call this first, since the archiver and the unarchiver refuse a
    // class they cannot find in their table.
    static std::once_flag once;
    std::call_once(once,
                   [] { NSKeyedArchiverRegisterClass<NSIndexSet>(QStringLiteral("NSIndexSet")); });
}

std::optional<QByteArray> NSIndexSetArchivedData(const NSIndexSet& set, const QString& key,
                                                 QString* error)
{
    NSIndexSetRegisterArchiving();
    return NSKeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(set), key, error);
}

std::optional<NSIndexSet> NSIndexSetFromArchivedData(const QByteArray& data, const QString& key,
                                                     QString* error)
{
    NSIndexSetRegisterArchiving();
    const std::optional<QVariant> object =
        NSKeyedUnarchiver::unarchiveObjectWithData(data, key, error);
    if (!object)
        return std::nullopt;
    // A key missing from the archive comes back as an invalid QVariant and not as a failure, so it
    // is turned into an error here.
    std::optional<NSIndexSet> set = NSIndexSetFromVariant(*object);
    if (!set && error != nullptr)
        *error = QStringLiteral("the archive holds no index set under \"%1\"").arg(key);
    return set;
}
