/*
 * Makes the rows of a table draggable by serving as the table's data source. A drag carries the
 * rows themselves as well as their indexes. A drop from the same table without a copy key uses the
 * indexes to move rows; another drop inserts the carried rows or, when there are none, a new row
 * made from a URL. The proposed and the accepted drop apply the same copy-key test, and the two
 * must stay alike so that the operation shown is the one done. The table has to be set before
 * awakeFromNib.
 */
#include "designs/NSUIDNDArrayController.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSPasteboard.h"
#include "CocoaX/CocoaXVerify.h"
#include "CoreX/CoreMachDebug.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

const QString NSUIDNDArrayController_CopiedRowsType =
    QStringLiteral("NSUIDNDArrayController_CopiedRowsTypeID");
const QString NSUIDNDArrayController_MovedRowsType =
    QStringLiteral("NSUIDNDArrayController_MovedRowsTypeID");

namespace {

// AcceptableDroppedRows admits these four keys and no others. A new field in a bookmark has to be
// added there too, or rows that carry it are refused when dropped as copies.
const QString kNameKey = QStringLiteral("presetNameString");
const QString kCodeKey = QStringLiteral("presetCodeString");
const QString kUrlKey = QStringLiteral("url");
const QString kDateKey = QStringLiteral("date");

// The archive key of the moved rows' index set (the platform's root object key).
const QString kIndexSetKey = QStringLiteral("root");

} // namespace

// Adds up the overlap of the range with each range the set holds. A set of 1, 2, 5, 6 and 7
// against location 0 and length 6 gives 2 + 1 = 3.
NSUInteger NSIndexSet_countOfIndexesInRange(const NSIndexSet& set, NSRange range)
{
    const std::uint64_t start = range.location;
    const std::uint64_t end = NSMaxRange(range);
    std::uint64_t counted = 0;
    for (const NSRange& held : set.ranges()) {
        const std::uint64_t from = std::max<std::uint64_t>(start, held.location);
        const std::uint64_t to = std::min(end, NSMaxRange(held));
        // Ranges that do not meet have from at or above to; without the test the unsigned
        // difference would wrap to a huge count.
        if (from < to)
            counted += to - from;
    }
    return NSUInteger(counted);
}

NSUIDNDArrayController::NSUIDNDArrayController(QObject* parent) : NSArrayController(parent) {}

NSUIDNDArrayController::~NSUIDNDArrayController()
{
    // A data source that someone else has set on the table since then is left in place.
    if (mTableView != nullptr && mTableView->dataSource() == this)
        mTableView->setDataSource(nullptr);
}

void NSUIDNDArrayController::awakeFromNib()
{
    if (mTableView != nullptr) {
        // Rows may be copied or moved inside the application; outside it they are offered as a
        // link alone.
        mTableView->setDraggingSourceOperationMask_forLocal(
            NSDragOperationCopy | NSDragOperationMove, true);
        mTableView->setDraggingSourceOperationMask_forLocal(NSDragOperationLink, false);
        mTableView->registerForDraggedTypes({NSUIDNDArrayController_CopiedRowsType,
                                             NSUIDNDArrayController_MovedRowsType,
                                             NSURLPboardType});
        mTableView->setAllowsMultipleSelection(true);
        // The platform's table asks its data source for drags; here the controller is it.
        mTableView->setDataSource(this);
    }
    NSArrayController::awakeFromNib();
}

bool NSUIDNDArrayController::tableView_writeRowsWithIndexes_toPasteboard(NSTableView* /*tableView*/,
                                                                         const NSIndexSet& rows,
                                                                         NSPasteboard& pasteboard)
{
    const QVariantList& objects = arrangedObjects();
    // The last index is the highest, so testing it covers the whole set. Returning false means no
    // drag starts.
    if (rows.isEmpty() || rows.lastIndex() >= count())
        return false;
    QVariantList dragged;
    for (NSUInteger index : rows.indexes())
        dragged.append(objects.at(qsizetype(index)));

    // Both forms are written for each drag, because whether it ends as a copy or a move is not
    // known before the drop.
    QStringList types{NSUIDNDArrayController_CopiedRowsType, NSUIDNDArrayController_MovedRowsType};
    QUrl url;
    // A URL describes one row, so it is offered for a single dragged row, and then only when its
    // "url" is a string with a valid absolute URL. A relative one such as "a/b" is cleared again,
    // which skips the write below.
    if (rows.count() == 1) {
        const QVariant urlValue = dragged.front().toMap().value(kUrlKey);
        if (urlValue.metaType().id() == QMetaType::QString) {
            url = QUrl(urlValue.toString(), QUrl::StrictMode);
            if (url.isValid() && !url.isRelative())
                types.append(NSURLPboardType);
            else
                url.clear();
        }
    }
    // Types are declared before data is written, since declaring them starts the pasteboard's
    // contents anew.
    pasteboard.declareTypes(types, this);
    if (!url.isEmpty())
        NSURLWriteToPasteboard(url, pasteboard);

    const std::optional<QByteArray> archive = NSIndexSetArchivedData(rows, kIndexSetKey);
    // A form that cannot be written is reported, yet the drag goes on with the other one.
    if (CoreVerify(archive.has_value()))
        pasteboard.setData(*archive, NSUIDNDArrayController_MovedRowsType);
    CoreVerify(pasteboard.setPropertyList(dragged, NSUIDNDArrayController_CopiedRowsType));
    return true;
}

bool NSUIDNDArrayController::IsCopyKeyHeld() const
{
    // Option is the platform's copy key; Linux users copy with Ctrl (the stand-in's Command).
    const NSUInteger flags = NSApp->currentEvent()->modifierFlags();
    return (flags & (NSAlternateKeyMask | NSCommandKeyMask)) != 0;
}

NSDragOperation NSUIDNDArrayController::tableView_validateDrop_proposedRow_proposedDropOperation(
    NSTableView* tableView, const NSDraggingInfo& info, NSInteger row,
    NSTableViewDropOperation /*operation*/)
{
    // Worked out again for each proposal, so pressing or releasing the copy key during the drag
    // changes the operation shown.
    NSDragOperation result = NSDragOperationCopy;
    if (info.draggingSource() == tableView && !IsCopyKeyHeld())
        result = NSDragOperationMove;
    // Turns a drop onto a row into a drop between rows, so the row number can serve as the place
    // of insertion.
    tableView->setDropRow_dropOperation(row, NSTableViewDropAbove);
    return result;
}

// Accepts all rows or none: a row that is empty, has an unknown key or holds a value of the wrong
// type refuses the whole list. "date" must be a date and time, the other keys strings. No key is
// required, so a row with a code alone passes. An empty list passes as well and is refused by the
// caller.
std::optional<QVariantList> NSUIDNDArrayController::AcceptableDroppedRows(const QVariant& plist)
{
    if (plist.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList rows = plist.toList();
    for (const QVariant& row : rows) {
        if (row.metaType().id() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariantMap map = row.toMap();
        if (map.isEmpty())
            return std::nullopt;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const int type = it.value().metaType().id();
            const bool fits =
                it.key() == kDateKey
                    ? type == QMetaType::QDateTime
                    : (it.key() == kNameKey || it.key() == kCodeKey || it.key() == kUrlKey) &&
                          type == QMetaType::QString;
            if (!fits)
                return std::nullopt;
        }
    }
    return rows;
}

bool NSUIDNDArrayController::tableView_acceptDrop_row_dropOperation(
    NSTableView* tableView, const NSDraggingInfo& info, NSInteger row,
    NSTableViewDropOperation /*operation*/)
{
    // Brings the row into the range from 0 to count(): with 5 rows, -1 becomes 0 and 9 becomes 5,
    // which appends.
    const NSUInteger at = row < 0 ? 0u : std::min<NSUInteger>(NSUInteger(row), count());
    const NSPasteboard& pasteboard = info.draggingPasteboard();

    if (info.draggingSource() == tableView && !IsCopyKeyHeld()) {
        QString error;
        const std::optional<NSIndexSet> moved = NSIndexSetFromArchivedData(
            pasteboard.dataForType(NSUIDNDArrayController_MovedRowsType), kIndexSetKey, &error);
        if (!CocoaXVerifyText(moved.has_value(), " code : rowIndexes"))
            return false;
        const std::optional<NSIndexSet> landed =
            moveObjectsInArrangedObjectsFromIndexes_toIndex(*moved, at);
        if (!landed)
            return false;
        // The move switches off the selecting of inserted rows, so the moved ones are selected
        // here at their new places.
        setSelectionIndexes(*landed);
        return true;
    }

    // Tried before the URL because a single dragged bookmark can carry both, and the URL alone
    // would lose its name and code. Rows that are refused do not fall back to the URL.
    if (pasteboard.types().contains(NSUIDNDArrayController_CopiedRowsType)) {
        QString error;
        const std::optional<QVariant> plist =
            pasteboard.propertyListForType(NSUIDNDArrayController_CopiedRowsType, &error);
        const std::optional<QVariantList> rows =
            plist ? AcceptableDroppedRows(*plist) : std::nullopt;
        if (!rows || rows->isEmpty()) {
            CoreMachDebugLog("NSUIDNDArrayController: dropped rows refused (%s)\n",
                             plist ? "not an array of bookmark dictionaries"
                                   : error.toUtf8().constData());
            return false;
        }
        return insertObjects_atArrangedObjectIndexes(
            *rows, NSIndexSet(NSMakeRange(at, NSUInteger(rows->size()))));
    }

    const QUrl url = NSURLFromPasteboard(pasteboard);
    if (!url.isEmpty()) {
        QVariantMap object = newObject().toMap();
        // The percent-encoded form is kept, which the strict parse accepts when the row is dragged
        // out again.
        const QString absolute = QString::fromUtf8(url.toEncoded());
        object.insert(kUrlKey, absolute);
        // Cut to whole seconds, the finest step of a date in an XML property list, so the value
        // stays equal after saving and loading.
        object.insert(kDateKey, QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(),
                                                              QTimeZone::utc()));
        // A row without a name would show as an empty line in the table.
        object.insert(kNameKey, absolute);
        return insertObject_atArrangedObjectIndex(object, at);
    }
    return false;
}

// The target index counts rows as they stand before the move, so the moved rows below it are
// subtracted. Moving 1 and 3 of A B C D E to index 4 has two below it and lands at 2 and 3, giving
// A C B D E.
std::optional<NSIndexSet>
NSUIDNDArrayController::moveObjectsInArrangedObjectsFromIndexes_toIndex(const NSIndexSet& indexes,
                                                                        NSUInteger index)
{
    // Indexes come from drag data: a stale or foreign set must not reach past the rows.
    if (!CocoaXVerifyText(!indexes.isEmpty() && indexes.lastIndex() < count() && index <= count(),
                          " code : indexes in range"))
        return std::nullopt;
    const NSUInteger below = NSIndexSet_countOfIndexesInRange(indexes, NSMakeRange(0, index));
    const NSIndexSet landed(NSMakeRange(index - below, indexes.count()));

    // Copied before the removal, as the indexes fit the rows only until then.
    QVariantList moving;
    for (NSUInteger from : indexes.indexes())
        moving.append(arrangedObjects().at(qsizetype(from)));
    const bool selects = selectsInsertedObjects();
    setSelectsInsertedObjects(false);
    // The insertion runs only after a successful removal, so a failed one cannot leave rows in the
    // list twice.
    const bool done = removeObjectsAtArrangedObjectIndexes(indexes) &&
                      insertObjects_atArrangedObjectIndexes(moving, landed);
    // Restored before the result is looked at, so a failed move does not leave the setting off.
    setSelectsInsertedObjects(selects);
    if (!done)
        return std::nullopt;
    return landed;
}

bool import_NSUIDNDArrayController()
{
    return true;
}
