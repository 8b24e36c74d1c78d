// The array controller: it manages a mutable array of objects (its content), keeps a selection
// over it, and is what a table shows (its arranged objects, in content order: this stand-in
// neither sorts nor filters).
//
// The content is a shared mutable array (NSMutableArray: a std::shared_ptr<QVariantList>), so the
// controller and whoever made the array work on one array, as on the platform; rows are
// Foundation values, dictionaries (QVariantMap) for tables whose columns show keys. Change the
// array only through the controller while it is the content, so that views hear of it.
//
// Selection: indexes into the arranged objects. Inserting selects the inserted objects (when
// selectsInsertedObjects, the default); removing keeps a selection on the object that took the
// first removed place, or the last one (when avoidsEmptySelection, the default). Indexes at or
// past the count are never selected.
//
// Out-of-range indexes (the platform raises a range exception) are reported through the debug
// log and change nothing. Signals tell views about every change: arrangedObjectsWillChange and
// arrangedObjectsDidChange around each change of the array, selectionIndexesDidChange after each
// change of the selection.
//
// Main thread only.
#pragma once

#include "AppKit/NSIndexSet.h"
#include "AppKit/NSObjCRuntime.h"

#include <QObject>
#include <QVariant>

#include <memory>

using NSMutableArrayRef = std::shared_ptr<QVariantList>;

inline NSMutableArrayRef NSMutableArrayMake(QVariantList objects = {})
{
    return std::make_shared<QVariantList>(std::move(objects));
}

class NSArrayController : public QObject {
    Q_OBJECT
public:
    explicit NSArrayController(QObject* parent = nullptr);
    ~NSArrayController() override;

    // Interface-file objects run this once their outlets are set; the base does nothing.
    virtual void awakeFromNib() {}

    // The content array; nil until one is set. Setting the array already held changes nothing;
    // a new one empties the selection.
    NSMutableArrayRef content() const { return mContent; }
    void setContent(NSMutableArrayRef content);

    // The arranged objects (an empty list without content).
    const QVariantList& arrangedObjects() const;
    NSUInteger count() const { return NSUInteger(arrangedObjects().size()); }

    // ---- Selection ----
    const NSIndexSet& selectionIndexes() const { return mSelection; }
    // Indexes at or past the count are dropped; YES when the selection changed.
    bool setSelectionIndexes(const NSIndexSet& indexes);
    // The first selected index, or NSNotFound.
    NSUInteger selectionIndex() const { return mSelection.firstIndex(); }
    bool setSelectionIndex(NSUInteger index);
    QVariantList selectedObjects() const;

    bool selectsInsertedObjects() const { return mSelectsInsertedObjects; }
    void setSelectsInsertedObjects(bool flag) { mSelectsInsertedObjects = flag; }
    bool avoidsEmptySelection() const { return mAvoidsEmptySelection; }
    void setAvoidsEmptySelection(bool flag) { mAvoidsEmptySelection = flag; }

    // ---- Editing ----
    // A new object for the content: an empty mutable dictionary.
    virtual QVariant newObject() const;
    // Appends the object (making an empty content array when there is none).
    void addObject(const QVariant& object);
    // Inserts at an arranged index (0..count); NO, reported, past the count.
    bool insertObject_atArrangedObjectIndex(const QVariant& object, NSUInteger index);
    // Inserts the objects so that they end at the indexes (ascending; as many as objects); NO,
    // reported, when they do not fit.
    bool insertObjects_atArrangedObjectIndexes(const QVariantList& objects,
                                               const NSIndexSet& indexes);
    bool removeObjectAtArrangedObjectIndex(NSUInteger index);
    // Removes every object at the indexes; NO, reported, when one is past the end.
    bool removeObjectsAtArrangedObjectIndexes(const NSIndexSet& indexes);
    // Sets `key` of the dictionary at an arranged index (a table cell edited); NO, reported, past
    // the end or when the object there is no dictionary.
    bool setValue_forKey_atArrangedObjectIndex(const QVariant& value, const QString& key,
                                               NSUInteger index);

    // Actions: add: appends newObject; remove: removes every selected object.
    Q_INVOKABLE void add(QObject* sender);
    Q_INVOKABLE void remove(QObject* sender);

signals:
    void arrangedObjectsWillChange();
    void arrangedObjectsDidChange();
    void selectionIndexesDidChange();

private:
    void changeSelection(const NSIndexSet& indexes);

    NSMutableArrayRef mContent;
    NSIndexSet mSelection;
    bool mSelectsInsertedObjects = true;
    bool mAvoidsEmptySelection = true;
};
