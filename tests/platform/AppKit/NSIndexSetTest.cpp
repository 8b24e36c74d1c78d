/*
 * Checks how an index set keeps its indexes as ranges, answers queries and survives archiving. The
 * tests compare the stored ranges as well as the indexes, so a set with the right members in split
 * or unordered ranges still fails. Real sets go through the encoder and back, while property lists
 * built by hand go to the decoder alone, which must refuse range lists that break the set's own
 * rules. The tests share helpers but no state.
 */
#include "AppKit/NSIndexSet.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Adds the indexes one by one in the order given, so an unsorted list exercises the sorting and
// joining of ranges.
NSIndexSet SetOf(std::initializer_list<NSUInteger> indexes)
{
    NSIndexSet set;
    for (NSUInteger index : indexes)
        set.addIndex(index);
    return set;
}

TEST(NSIndexSet, AddAndRemoveKeepDisjointAscendingRanges)
{
    NSIndexSet set = SetOf({5, 1, 3, 2, 9});
    EXPECT_EQ(set.indexes(), (std::vector<NSUInteger>{1, 2, 3, 5, 9}));
    // Adding 5, 1 and 3 gives three single ranges; 2 then joins 1 and 3, and 9 stands alone. That
    // leaves (1,3), (5,1) and (9,1), written as location and length.
    ASSERT_EQ(set.ranges().size(), 3u);
    EXPECT_EQ(set.ranges()[0], NSMakeRange(1, 3));
    EXPECT_EQ(set.count(), 5u);

    // Filling the gap at 4 joins two ranges; a range over several merges them all.
    set.addIndex(4);
    EXPECT_EQ(set.ranges().size(), 2u);
    set.addIndexesInRange(NSMakeRange(0, 20));
    EXPECT_EQ(set.ranges(), (std::vector<NSRange>{NSMakeRange(0, 20)}));

    // Removing from the middle splits the range.
    set.removeIndexesInRange(NSMakeRange(5, 3));
    // Taking out 5 to 7 from 0 to 19 leaves 0 to 4 and 8 to 19, and the second part is 12 long.
    EXPECT_EQ(set.ranges(), (std::vector<NSRange>{NSMakeRange(0, 5), NSMakeRange(8, 12)}));
    set.removeIndex(0);
    set.removeIndex(19);
    EXPECT_EQ(set.firstIndex(), 1u);
    EXPECT_EQ(set.lastIndex(), 18u);
    // The two ranges held 5 + 12 = 17 indexes, and one was removed at each end.
    EXPECT_EQ(set.count(), 15u);
}

TEST(NSIndexSet, QueriesAndTheLargestIndex)
{
    const NSIndexSet set = SetOf({2, 3, 7});
    EXPECT_TRUE(set.containsIndex(3));
    EXPECT_FALSE(set.containsIndex(4));
    EXPECT_TRUE(set.containsIndexesInRange(NSMakeRange(2, 2)));
    // The range covers 2, 3 and 4, and a single absent index is enough for a no.
    EXPECT_FALSE(set.containsIndexesInRange(NSMakeRange(2, 3)));
    EXPECT_EQ(set.indexGreaterThanIndex(3), 7u);
    // The index asked about need not be a member: 0 is not in the set, and the next one up is
    // still found.
    EXPECT_EQ(set.indexGreaterThanIndex(0), 2u);
    EXPECT_EQ(set.indexGreaterThanIndex(7), NSNotFound);
    EXPECT_EQ(set.indexLessThanIndex(7), 3u);
    EXPECT_EQ(set.indexLessThanIndex(2), NSNotFound);

    const NSIndexSet empty;
    EXPECT_EQ(empty.firstIndex(), NSNotFound);
    EXPECT_EQ(empty.lastIndex(), NSNotFound);
    EXPECT_EQ(empty.count(), 0u);

    // A range reaching the top of the index space is clipped at NSNotFound, never wrapped.
    const NSIndexSet top(NSMakeRange(NSNotFound - 2, 10));
    // Of the ten indexes asked for, only NSNotFound - 2 and NSNotFound - 1 remain, because
    // NSNotFound itself means "no index" and cannot be a member.
    EXPECT_EQ(top.count(), 2u);
    EXPECT_EQ(top.lastIndex(), NSNotFound - 1);
}

TEST(NSIndexSet, KeyedArchiveRoundTrip)
{
    for (const NSIndexSet& set : {NSIndexSet(), SetOf({1, 3}), NSIndexSet(NSMakeRange(4, 1000))}) {
        const std::optional<QByteArray> data = NSIndexSetArchivedData(set);
        ASSERT_TRUE(data.has_value());
        QString error;
        const std::optional<NSIndexSet> back = NSIndexSetFromArchivedData(*data, "root", &error);
        // An empty set must come back as a present, empty value; an empty optional stands for
        // failure only.
        ASSERT_TRUE(back.has_value()) << error.toStdString();
        EXPECT_EQ(*back, set);
    }
}

QVariant UID(qlonglong index)
{
    return QVariantMap{{QStringLiteral("CF$UID"), index}};
}

// A keyed archive written by hand of an index set with these fields, as another process might
// send it.
QByteArray HandArchive(const QVariant& count, const QVariantList& numbers)
{
    // A UID is a position in this list, so the order is fixed: 0 is "$null", 1 the set, 2 its
    // class, 3 the count, 4 the array of ranges, 5 the array's class, and the numbers start at 6.
    // An entry put in between would shift every reference after it.
    QVariantList objects{
        QStringLiteral("$null"),
        QVariantMap{{"$class", UID(2)}, {"NSRangeCount", UID(3)}, {"NSRanges", UID(4)}},
        QVariantMap{{"$classname", "NSIndexSet"},
                    {"$classes", QStringList{"NSIndexSet", "NSObject"}}},
        count,
    };
    QVariantList uids;
    for (qsizetype i = 0; i < numbers.size(); ++i)
        uids.append(UID(6 + i));
    objects.append(QVariantMap{{"$class", UID(5)}, {"NS.objects", uids}});
    objects.append(
        QVariantMap{{"$classname", "NSArray"}, {"$classes", QStringList{"NSArray", "NSObject"}}});
    objects += numbers;
    const QVariantMap archive{
        {"$archiver", "NSKeyedArchiver"},
        {"$version", 100000},
        {"$top", QVariantMap{{"root", UID(1)}}},
        {"$objects", objects},
    };
    return *NSPropertyListSerialization::dataWithPropertyList(archive);
}

// Drag data may come from another process: the decoder refuses every range list that an
// archiver of a real set would not write, and takes the one that it would.
TEST(NSIndexSet, DecoderRefusesMalformedRanges)
{
    struct Case {
        const char* name;
        QVariant count;
        QVariantList numbers;
        bool accepted;
    };
    const qlonglong top = qlonglong(NSNotFound);
    // The numbers are pairs of location and length. With top as NSNotFound, {top - 2, 2} ends on
    // the largest valid index, while {top - 1, 2} would include NSNotFound. The touching pair
    // covers 1 to 2 and then 3, which a real set would hold as one range.
    const Case cases[] = {
        {"two ranges", 2, {1, 2, 5, 1}, true},
        {"up to the largest index", 1, {top - 2, 2}, true},
        {"empty range", 1, {5, 0}, false},
        {"descending", 2, {5, 1, 2, 1}, false},
        {"touching", 2, {1, 2, 3, 1}, false},
        {"overlapping", 2, {1, 5, 3, 1}, false},
        {"past the largest index", 1, {top - 1, 2}, false},
        {"negative location", 1, {-1, 2}, false},
        {"count does not match", 2, {1, 2}, false},
        {"count not a number", QString("1"), {1, 2}, false},
        {"range not a number", 1, {QString("1"), 2}, false},
        {"huge count", qlonglong(1) << 40, {}, false},
    };
    for (const Case& c : cases) {
        QString error;
        const std::optional<NSIndexSet> set =
            NSIndexSetFromArchivedData(HandArchive(c.count, c.numbers), "root", &error);
        EXPECT_EQ(set.has_value(), c.accepted) << c.name << ": " << error.toStdString();
    }
    // Acceptance alone would not show that the pairs are read in the right order: (1,2) and (5,1)
    // must mean 1, 2 and 5.
    EXPECT_EQ(NSIndexSetFromArchivedData(HandArchive(2, {1, 2, 5, 1}))->indexes(),
              (std::vector<NSUInteger>{1, 2, 5}));

    // An archive of something else under the key is no index set.
    const std::optional<QByteArray> dictionary =
        NSKeyedArchiver::archivedDataWithRootObject(QVariantMap{{"a", 1}}, "root");
    QString error;
    EXPECT_FALSE(NSIndexSetFromArchivedData(*dictionary, "root", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
