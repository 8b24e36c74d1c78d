// The table view over a QTableView, showing the arranged objects of an array controller.
//
// Rows are the controller's arranged objects (dictionaries); each column shows the value under
// its identifier (the key the platform's binding names) as text. The table's rows, its
// selection and its cell edits go through the controller both ways, as the platform's bindings
// of a table to an array controller do: edits of an editable column set the key of that row,
// selecting rows sets the controller's selection, and the controller's changes show at once.
//
// Drag and drop goes through the model's MIME data (QAbstractItemModel::mimeData,
// canDropMimeData, dropMimeData) to the table's data source, in the platform's terms: rows
// written to a drag pasteboard over the drag's QMimeData; a drop validated, possibly retargeted
// with setDropRow:dropOperation:, then accepted. Drags that carry none of the types registered
// with registerForDraggedTypes: are refused before the data source sees them. A drop position
// becomes the platform's proposed row: above a row is that row with NSTableViewDropAbove, onto a
// row is that row with NSTableViewDropOn, below the last row (or on empty space) is the row count
// with NSTableViewDropAbove. A drag whose MIME data this table made has the table as its dragging
// source; any other has none. While a drop is validated or accepted, NSApp's currentEvent carries
// the modifier keys of the drop, mapped as NSEvent maps them (Alt is Option, Ctrl is Command).
//
// Rows take the height set with setRowHeight: (17 by default); columns draw their data cell's
// font. Main thread only.
#pragma once

#include "AppKit/NSArrayController.h"
#include "AppKit/NSControl.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSIndexSet.h"
#include "AppKit/NSPasteboard.h"

#include <QAbstractTableModel>
#include <QMimeData>
#include <QPointer>
#include <QTableView>

class NSTableView;

using NSDragOperation = NSUInteger;
enum : NSDragOperation {
    NSDragOperationNone = 0,
    NSDragOperationCopy = 1,
    NSDragOperationLink = 2,
    NSDragOperationGeneric = 4,
    NSDragOperationPrivate = 8,
    NSDragOperationMove = 16,
    NSDragOperationDelete = 32,
    NSDragOperationEvery = 0xFFFFFFFFu,
};

enum NSTableViewDropOperation : NSUInteger {
    NSTableViewDropOn = 0,
    NSTableViewDropAbove = 1,
};

// A column: its identifier is the key of the row dictionaries that it shows.
class NSTableColumn : public QObject {
    Q_OBJECT
public:
    explicit NSTableColumn(const QString& identifier, QObject* parent = nullptr);

    QString identifier() const { return mIdentifier; }
    QString title() const { return mTitle; }
    void setTitle(const QString& title) { mTitle = title; }
    // YES by default.
    bool isEditable() const { return mEditable; }
    void setEditable(bool flag) { mEditable = flag; }
    // The font of the column's data cell; nil shows the table's own font.
    NSFont dataCellFont() const { return mFont; }
    void setDataCellFont(const NSFont& font);

signals:
    void changed();

private:
    QString mIdentifier;
    QString mTitle;
    bool mEditable = true;
    NSFont mFont;
};

// What a drop offers to the data source: where it came from and its pasteboard.
class NSDraggingInfo {
public:
    NSDraggingInfo(QObject* source, const QMimeData* data, NSDragOperation sourceMask)
        : mSource(source), mPasteboard(data), mSourceMask(sourceMask)
    {
    }
    // The table the rows were dragged from when it is this process's drag; nil otherwise.
    QObject* draggingSource() const { return mSource; }
    const NSPasteboard& draggingPasteboard() const { return mPasteboard; }
    NSDragOperation draggingSourceOperationMask() const { return mSourceMask; }

private:
    QObject* mSource;
    NSPasteboard mPasteboard;
    NSDragOperation mSourceMask;
};

// The drag messages of a table's data source. Defaults: nothing is written, no drop is taken.
class NSTableViewDataSource {
public:
    virtual ~NSTableViewDataSource() = default;
    // Writes the rows to the pasteboard; NO refuses the drag.
    virtual bool tableView_writeRowsWithIndexes_toPasteboard(NSTableView* tableView,
                                                             const NSIndexSet& rows,
                                                             NSPasteboard& pasteboard);
    // The operation the drop would do (NSDragOperationNone refuses it); may retarget the drop.
    virtual NSDragOperation tableView_validateDrop_proposedRow_proposedDropOperation(
        NSTableView* tableView, const NSDraggingInfo& info, NSInteger row,
        NSTableViewDropOperation operation);
    // Takes the drop at the row (as validated and retargeted); YES when it was taken.
    virtual bool tableView_acceptDrop_row_dropOperation(NSTableView* tableView,
                                                        const NSDraggingInfo& info, NSInteger row,
                                                        NSTableViewDropOperation operation);
};

// The table's model: the controller's arranged objects, one column per table column.
class NSTableViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit NSTableViewModel(NSTableView* table);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    // The rows of the indexes written by the data source; null when it refuses.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

private:
    NSTableView* mTable;
};

class NSTableView : public NSControl {
    Q_OBJECT
public:
    explicit NSTableView(QWidget* parent = nullptr);
    explicit NSTableView(NSRect frame, QWidget* parent = nullptr);
    ~NSTableView() override;

    // The native view and its model.
    QTableView* tableView() const { return mView; }
    NSTableViewModel* model() const { return mModel; }

    // ---- Columns and looks ----
    // Adds a column at the right (the table owns it).
    void addTableColumn(NSTableColumn* column);
    QList<NSTableColumn*> tableColumns() const { return mColumns; }
    NSTableColumn* tableColumnWithIdentifier(const QString& identifier) const;
    CGFloat rowHeight() const { return mRowHeight; }
    void setRowHeight(CGFloat height);
    bool allowsMultipleSelection() const { return mAllowsMultipleSelection; }
    void setAllowsMultipleSelection(bool flag);

    // ---- Content ----
    // Shows the controller's arranged objects and follows its selection (held weakly).
    void bindContent(NSArrayController* controller);
    NSArrayController* contentController() const { return mController; }
    NSInteger numberOfRows() const;
    NSInteger selectedRow() const;
    NSIndexSet selectedRowIndexes() const;
    // Selects the rows (keeping the selection too when `extend`), through the controller.
    void selectRowIndexes_byExtendingSelection(const NSIndexSet& indexes, bool extend);
    // Starts editing the cell (the platform's editColumn:row:withEvent:select:).
    void editColumn_row(NSInteger column, NSInteger row);

    // ---- Drag and drop ----
    NSTableViewDataSource* dataSource() const { return mDataSource; }
    // Not owned; must outlive the table or be reset.
    void setDataSource(NSTableViewDataSource* dataSource) { mDataSource = dataSource; }
    void registerForDraggedTypes(const QStringList& types);
    QStringList registeredDraggedTypes() const { return mDraggedTypes; }
    void setDraggingSourceOperationMask_forLocal(NSDragOperation mask, bool isLocal);
    NSDragOperation draggingSourceOperationMaskForLocal(bool isLocal) const;
    // Retargets the drop being validated.
    void setDropRow_dropOperation(NSInteger row, NSTableViewDropOperation operation);

    // Not platform calls: the drop as the data source last retargeted it, and the MIME data of
    // this table's own latest drag (null once it is gone).
    NSInteger dropRow() const { return mDropRow; }
    NSTableViewDropOperation dropOperation() const { return mDropOperation; }
    const QMimeData* outgoingDragData() const { return mOutgoingDrag; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class NSTableViewModel;
    friend class NSTableViewNative;
    void SyncSelectionToView();
    void SyncSelectionFromView();
    void ApplyLooks();

    QTableView* mView;
    NSTableViewModel* mModel;
    QList<NSTableColumn*> mColumns;
    QPointer<NSArrayController> mController;
    NSTableViewDataSource* mDataSource = nullptr;
    QStringList mDraggedTypes;
    NSDragOperation mLocalMask = NSDragOperationEvery;
    NSDragOperation mRemoteMask = NSDragOperationCopy;
    NSInteger mDropRow = -1;
    NSTableViewDropOperation mDropOperation = NSTableViewDropAbove;
    NSDragOperation mLastValidated = NSDragOperationNone;
    mutable QPointer<QMimeData> mOutgoingDrag;
    CGFloat mRowHeight = 17;
    bool mAllowsMultipleSelection = false;
    bool mSyncingSelection = false;
};
