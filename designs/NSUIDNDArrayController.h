// An array controller that gives its table drag and drop: rows are moved within the table,
// copied (inside the table with the copy key held, or from another table or application), and
// URLs dropped onto the table become rows.
//
// Drag data (the table's pasteboard types):
//   NSUIDNDArrayController_CopiedRowsType  an XML property list: the array of the dragged rows,
//                                          in index order
//   NSUIDNDArrayController_MovedRowsType   keyed-archive data of the index set of the rows
//   NSURLPboardType                        the URL of a single dragged row that has a "url"
//
// Drops are outside input. Copied rows are taken only as an array of dictionaries whose keys are
// among "presetNameString", "presetCodeString" and "url" (strings) and "date" (a date), each row
// holding at least one of them; anything else refuses the whole drop. Moved rows are taken only
// from this table, when every index is below the current count. A dropped URL becomes a row named
// after the URL, with its "url" and the "date" of the drop.
//
// Main thread only.
#pragma once

#include "AppKit/NSArrayController.h"
#include "AppKit/NSIndexSet.h"
#include "AppKit/NSTableView.h"

#include <QPointer>

#include <optional>

extern const QString NSUIDNDArrayController_CopiedRowsType; // "...CopiedRowsTypeID"
extern const QString NSUIDNDArrayController_MovedRowsType;  // "...MovedRowsTypeID"

// countOfIndexesInRange: the number of the set's indexes i with
// location <= i < location + length.
NSUInteger NSIndexSet_countOfIndexesInRange(const NSIndexSet& set, NSRange range);

class NSUIDNDArrayController : public NSArrayController, public NSTableViewDataSource {
    Q_OBJECT
public:
    explicit NSUIDNDArrayController(QObject* parent = nullptr);
    ~NSUIDNDArrayController() override;

    // The outlet: the table this controller serves (held weakly).
    NSTableView* tableView() const { return mTableView; }
    void setTableView(NSTableView* tableView) { mTableView = tableView; }

    // Makes the table a drag source (Copy and Move inside the application, Link outside) and a
    // drop target for the three types, with multiple selection, and its data source.
    void awakeFromNib() override;

    bool tableView_writeRowsWithIndexes_toPasteboard(NSTableView* tableView, const NSIndexSet& rows,
                                                     NSPasteboard& pasteboard) override;
    // A drag from this very table is a Move, or a Copy while Option (Alt) or Command (Qt's
    // Ctrl) is held; any other drag is a Copy. The drop always falls above the proposed row.
    NSDragOperation tableView_validateDrop_proposedRow_proposedDropOperation(
        NSTableView* tableView, const NSDraggingInfo& info, NSInteger row,
        NSTableViewDropOperation operation) override;
    bool tableView_acceptDrop_row_dropOperation(NSTableView* tableView, const NSDraggingInfo& info,
                                                NSInteger row,
                                                NSTableViewDropOperation operation) override;

    // Moves the objects at `indexes` so that, in their old order, they take the place of the
    // object at `index` (counted before the move): they land at index - (how many of them were
    // below it). Returns their new indexes; nullopt, reported, when an index is not below the
    // count or the destination is past it (nothing moves).
    std::optional<NSIndexSet>
    moveObjectsInArrangedObjectsFromIndexes_toIndex(const NSIndexSet& indexes, NSUInteger index);

    // The rows of a copied-rows property list when they have the shape described above.
    static std::optional<QVariantList> AcceptableDroppedRows(const QVariant& plist);

private:
    bool IsCopyKeyHeld() const;

    QPointer<NSTableView> mTableView;
};

bool import_NSUIDNDArrayController();
