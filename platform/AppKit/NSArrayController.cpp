/*
 * Edits a shared list and keeps a set of selected indexes valid across each edit. The
 * single-object calls wrap the many-object ones, so the range checks, signals and index arithmetic
 * sit in the many-object methods. Those check first, change the array between the two arranged
 * signals and fix the selection last, because the new indexes only make sense against the new
 * count. Selection changes go through changeSelection, which clips them to the count and signals
 * only a real difference.
 */
#include "AppKit/NSArrayController.h"

#include "CoreFoundation/PlatformLog.h"

#include <QVariantMap>

#include <algorithm>

NSArrayController::NSArrayController(QObject* parent) : QObject(parent) {}

NSArrayController::~NSArrayController() = default;

void NSArrayController::setContent(NSMutableArrayRef content)
{
    // Compares the pointers, not the lists: a different array with equal rows still counts as new.
    if (content == mContent)
        return;
    emit arrangedObjectsWillChange();
    mContent = std::move(content);
    emit arrangedObjectsDidChange();
    changeSelection(NSIndexSet());
}

const QVariantList& NSArrayController::arrangedObjects() const
{
    // The result is a reference, so the list returned without content has to outlive the call.
    static const QVariantList kEmpty;
    return mContent ? *mContent : kEmpty;
}

void NSArrayController::changeSelection(const NSIndexSet& indexes)
{
    NSIndexSet kept = indexes;
    // Drops what lies from the count up to NSNotFound: with 3 objects, {1, 3, 7} becomes {1}.
    // selectedObjects relies on this, as it reads the array at the selected indexes without a
    // check of its own.
    kept.removeIndexesInRange(NSMakeRange(count(), NSNotFound - count()));
    if (kept == mSelection)
        return;
    mSelection = kept;
    emit selectionIndexesDidChange();
}

bool NSArrayController::setSelectionIndexes(const NSIndexSet& indexes)
{
    // A clipped request can end where it began: asking for {1, 7} of 3 objects while {1} is
    // selected answers false.
    const NSIndexSet before = mSelection;
    changeSelection(indexes);
    return !(before == mSelection);
}

bool NSArrayController::setSelectionIndex(NSUInteger index)
{
    return setSelectionIndexes(index == NSNotFound ? NSIndexSet() : NSIndexSet(index));
}

QVariantList NSArrayController::selectedObjects() const
{
    QVariantList out;
    const QVariantList& objects = arrangedObjects();
    for (NSUInteger index : mSelection.indexes())
        out.append(objects.at(qsizetype(index)));
    return out;
}

QVariant NSArrayController::newObject() const
{
    return QVariantMap();
}

void NSArrayController::addObject(const QVariant& object)
{
    if (!mContent)
        mContent = NSMutableArrayMake();
    insertObject_atArrangedObjectIndex(object, count());
}

bool NSArrayController::insertObject_atArrangedObjectIndex(const QVariant& object, NSUInteger index)
{
    return insertObjects_atArrangedObjectIndexes({object}, NSIndexSet(index));
}

bool NSArrayController::insertObjects_atArrangedObjectIndexes(const QVariantList& objects,
                                                              const NSIndexSet& indexes)
{
    // Inserting in ascending order places each object at its final index only when every index
    // is at most the count so far.
    const std::vector<NSUInteger> at = indexes.indexes();
    // Testing the last index is enough because they ascend. Into 3 objects {1, 4} fits, as 4 < 3 +
    // 2: the insert at 1 makes 4 objects, and index 4 is then the end. {1, 5} is refused before
    // anything changes.
    if (at.size() != std::size_t(objects.size()) ||
        (!at.empty() && std::uint64_t(at.back()) >= std::uint64_t(count()) + at.size())) {
        PlatformLog("NSArrayController: %zu objects do not fit at indexes up to %u (count %u)\n",
                    std::size_t(objects.size()), at.empty() ? 0u : at.back(), count());
        return false;
    }
    if (at.empty())
        return true;
    if (!mContent)
        mContent = NSMutableArrayMake();
    emit arrangedObjectsWillChange();
    for (std::size_t i = 0; i < at.size(); ++i)
        mContent->insert(qsizetype(at[i]), objects.at(qsizetype(i)));
    emit arrangedObjectsDidChange();

    if (mSelectsInsertedObjects) {
        changeSelection(indexes);
    } else {
        // The old selection follows its objects to their new places.
        NSIndexSet moved;
        for (NSUInteger old : mSelection.indexes()) {
            NSUInteger shifted = old;
            // Each inserted index is compared with the place reached so far. For a selected 2 and
            // inserts at {1, 3}, the 1 moves it to 3 and the 3 then moves it to 4.
            for (NSUInteger inserted : at) {
                if (inserted <= shifted)
                    ++shifted;
            }
            moved.addIndex(shifted);
        }
        changeSelection(moved);
    }
    return true;
}

bool NSArrayController::removeObjectAtArrangedObjectIndex(NSUInteger index)
{
    return removeObjectsAtArrangedObjectIndexes(NSIndexSet(index));
}

bool NSArrayController::removeObjectsAtArrangedObjectIndexes(const NSIndexSet& indexes)
{
    if (indexes.isEmpty())
        return true;
    // Also stops a removal without content, where the count is 0, so mContent is not null below.
    if (indexes.lastIndex() >= count()) {
        PlatformLog("NSArrayController: cannot remove index %u of %u objects\n",
                    indexes.lastIndex(), count());
        return false;
    }
    emit arrangedObjectsWillChange();
    const std::vector<NSUInteger> at = indexes.indexes();
    // Goes from the highest index down, so that the indexes still to be removed stay right.
    for (auto it = at.rbegin(); it != at.rend(); ++it)
        mContent->removeAt(qsizetype(*it));
    emit arrangedObjectsDidChange();

    NSIndexSet kept;
    for (NSUInteger old : mSelection.indexes()) {
        if (indexes.containsIndex(old))
            continue;
        NSUInteger below = 0;
        for (const NSRange& range : indexes.ranges()) {
            // Takes just the part of a range that lies below `old`: removing indexes 1 and 2 moves
            // a selected 4 to 2.
            if (range.location < old)
                below += std::min<NSUInteger>(range.length, old - range.location);
        }
        kept.addIndex(old - below);
    }
    // Applies only when the removal itself emptied the selection. count() is already the new
    // count: removing the selected index 2 of 3 objects gives min(2, 1) = 1, the new last object.
    if (kept.isEmpty() && mAvoidsEmptySelection && count() > 0 && !mSelection.isEmpty())
        kept.addIndex(std::min(indexes.firstIndex(), count() - 1));
    changeSelection(kept);
    return true;
}

bool NSArrayController::setValue_forKey_atArrangedObjectIndex(const QVariant& value,
                                                              const QString& key, NSUInteger index)
{
    if (index >= count() ||
        mContent->at(qsizetype(index)).metaType().id() != QMetaType::QVariantMap) {
        PlatformLog("NSArrayController: no dictionary at index %u of %u objects\n", index, count());
        return false;
    }
    QVariantMap object = mContent->at(qsizetype(index)).toMap();
    // value() answers an invalid QVariant for a missing key, so contains is needed to tell that
    // from a key which holds one.
    if (object.value(key) == value && object.contains(key))
        return true;
    object.insert(key, value);
    emit arrangedObjectsWillChange();
    (*mContent)[qsizetype(index)] = object;
    emit arrangedObjectsDidChange();
    return true;
}

void NSArrayController::add(QObject* /*sender*/)
{
    addObject(newObject());
}

void NSArrayController::remove(QObject* /*sender*/)
{
    removeObjectsAtArrangedObjectIndexes(mSelection);
}
