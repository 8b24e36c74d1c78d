/*
 * Shows an array controller's rows in a Qt table and carries selection, cell edits and drags back
 * to it. The model keeps no copy of the data: its counts and cells are read from the controller
 * and column list on request, so a change to either is bracketed by a model reset. Selection is
 * copied between controller and view in both directions, with mSyncingSelection stopping one copy
 * from setting off the other. A drag starts in the native view, is written by the data source in
 * mimeData, validated in canDropMimeData and taken in dropMimeData; the last two share the drop
 * target held on the table.
 */
#include "AppKit/NSTableView.h"

#include "AppKit/NSEvent.h"

#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>

#include <algorithm>
#include <cmath>

// ---- The native view ----

// The QTableView of a table: starts drags through the model without Qt's removal of moved rows
// (the data source moves them itself when the drop is taken), and makes the drop's modifier keys
// the current event while the model validates and takes a drop.
class NSTableViewNative : public QTableView {
public:
    explicit NSTableViewNative(NSTableView* table) : QTableView(table), mTable(table) {}

protected:
    // Asks the model for the MIME data of the selected rows and runs the drag with the actions the
    // table's masks allow. Null data means there is no data source or it refused, and then no drag
    // begins. The result of exec is ignored, so a finished move deletes nothing here.
    void startDrag(Qt::DropActions /*supportedActions*/) override
    {
        const QModelIndexList rows = selectionModel()->selectedRows();
        if (rows.isEmpty())
            return;
        QMimeData* data = model()->mimeData(rows);
        if (data == nullptr)
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        Qt::DropActions actions;
        // The destination is unknown when the drag begins, so the local and remote masks are
        // joined. With a local mask of Move (16) and a remote mask of Copy (1) the union is 17,
        // and both actions are offered.
        const NSDragOperation mask = mTable->draggingSourceOperationMaskForLocal(true) |
                                     mTable->draggingSourceOperationMaskForLocal(false);
        if (mask & NSDragOperationCopy)
            actions |= Qt::CopyAction;
        if (mask & NSDragOperationMove)
            actions |= Qt::MoveAction;
        if (mask & NSDragOperationLink)
            actions |= Qt::LinkAction;
        drag->exec(actions, (actions & Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction);
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        WithModifiers(event, [&] { QTableView::dragEnterEvent(event); });
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        WithModifiers(event, [&] { QTableView::dragMoveEvent(event); });
    }

    void dropEvent(QDropEvent* event) override
    {
        WithModifiers(event, [&] { QTableView::dropEvent(event); });
    }

private:
    // Runs Qt's own handler while an event built from the drop's modifier keys is current, so a
    // data source called from inside it can read those keys. Afterwards it replaces the action Qt
    // picked with the one that validation returned.
    template <class Handle>
    void WithModifiers(QDropEvent* event, Handle handle)
    {
        const std::unique_ptr<NSEvent> current =
            NSEvent::keyEvent(NSFlagsChanged, NSEvent::modifierFlagsFromQt(event->modifiers()),
                              QString(), QString(), false, 0xFFFF, nullptr);
        // Declared after the event it points to, so it is destroyed first and the current event
        // does not dangle.
        const NSEventDispatchScope scope(current.get());
        handle();
        // Show the operation the data source chose (a copy while the copy key is held).
        if (event->isAccepted() && event->type() != QEvent::Drop) {
            // canDropMimeData stores this value. Copy is tested before move: an answer of 17 (copy
            // and move) shows a copy if the drag offers one, otherwise a move. With neither on
            // offer, Qt's choice stands.
            const NSDragOperation operation = mTable->mLastValidated;
            if ((operation & NSDragOperationCopy) && (event->possibleActions() & Qt::CopyAction))
                event->setDropAction(Qt::CopyAction);
            else if ((operation & NSDragOperationMove) &&
                     (event->possibleActions() & Qt::MoveAction))
                event->setDropAction(Qt::MoveAction);
        }
    }

    NSTableView* mTable;
};

// ---- Columns ----

NSTableColumn::NSTableColumn(const QString& identifier, QObject* parent)
    : QObject(parent), mIdentifier(identifier), mTitle(identifier)
{
}

// The signal reaches the handler connected in addTableColumn, which makes the view ask for the
// cells again.
void NSTableColumn::setDataCellFont(const NSFont& font)
{
    mFont = font;
    emit changed();
}

// ---- Data source defaults ----

bool NSTableViewDataSource::tableView_writeRowsWithIndexes_toPasteboard(NSTableView*,
                                                                        const NSIndexSet&,
                                                                        NSPasteboard&)
{
    return false;
}

NSDragOperation NSTableViewDataSource::tableView_validateDrop_proposedRow_proposedDropOperation(
    NSTableView*, const NSDraggingInfo&, NSInteger, NSTableViewDropOperation)
{
    return NSDragOperationNone;
}

bool NSTableViewDataSource::tableView_acceptDrop_row_dropOperation(NSTableView*,
                                                                   const NSDraggingInfo&, NSInteger,
                                                                   NSTableViewDropOperation)
{
    return false;
}

// ---- Model ----

NSTableViewModel::NSTableViewModel(NSTableView* table) : QAbstractTableModel(table), mTable(table)
{
}

int NSTableViewModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children in a flat table, so a valid parent has zero rows; columnCount follows
    // the same rule.
    return parent.isValid() ? 0 : int(mTable->numberOfRows());
}

int NSTableViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mTable->mColumns.size());
}

// Display and edit roles share one text, so an editor opens with what the cell shows. Other roles,
// and indexes outside the current counts, get an empty variant, which leaves the choice to the
// view.
QVariant NSTableViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const NSTableColumn* column = mTable->mColumns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant row = mTable->mController->arrangedObjects().at(index.row());
        // A row without this key, or one that is not a dictionary, yields an invalid variant and
        // so an empty cell.
        const QVariant value = row.toMap().value(column->identifier());
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().toLocalTime().toString(Qt::ISODate);
        return value.toString();
    }
    case Qt::FontRole:
        if (!column->dataCellFont().isNil())
            return column->dataCellFont().qFont();
        return {};
    default:
        return {};
    }
}

QVariant NSTableViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return {};
    return mTable->mColumns.at(section)->title();
}

Qt::ItemFlags NSTableViewModel::flags(const QModelIndex& index) const
{
    // Rows take no drops onto themselves: a drop falls between rows, above or below.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (index.column() < columnCount() && mTable->mColumns.at(index.column())->isEditable())
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Writes the edited text through the controller under the column's key and returns the
// controller's answer. The value is passed on as a string, whatever type the key held before.
bool NSTableViewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= columnCount() || !mTable->mColumns.at(index.column())->isEditable())
        return false;
    return mTable->mController->setValue_forKey_atArrangedObjectIndex(
        value.toString(), mTable->mColumns.at(index.column())->identifier(),
        NSUInteger(index.row()));
}

Qt::DropActions NSTableViewModel::supportedDragActions() const
{
    // This is the widest set; startDrag narrows it by the table's masks.
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions NSTableViewModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// Qt reads this list to judge incoming drags, and canDropMimeData uses it as its filter. With no
// registered types it is empty, so the filter refuses all drags.
QStringList NSTableViewModel::mimeTypes() const
{
    QStringList formats;
    for (const QString& type : mTable->mDraggedTypes)
        formats.append(NSPasteboard::mimeFormatForType(type));
    return formats;
}

QMimeData* NSTableViewModel::mimeData(const QModelIndexList& indexes) const
{
    if (mTable->mDataSource == nullptr)
        return nullptr;
    // The set folds several cells of one row together: cells (2,0) and (2,1) give row 2 once.
    NSIndexSet rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.row() < rowCount())
            rows.addIndex(NSUInteger(index.row()));
    }
    if (rows.isEmpty())
        return nullptr;
    // The unique_ptr frees the data if the data source refuses; on success ownership passes to the
    // caller.
    auto data = std::make_unique<QMimeData>();
    NSPasteboard pasteboard(data.get());
    if (!mTable->mDataSource->tableView_writeRowsWithIndexes_toPasteboard(mTable, rows, pasteboard))
        return nullptr;
    // Remembered so that a later drop can be recognised as this table's own by comparing pointers.
    // It is a weak pointer and becomes null when the data is deleted.
    mTable->mOutgoingDrag = data.get();
    return data.release();
}

namespace {

// The platform's proposed row of a Qt drop position.
NSInteger ProposedRow(int row, const QModelIndex& parent, NSInteger count,
                      NSTableViewDropOperation* operation)
{
    *operation = NSTableViewDropAbove;
    // With 5 rows: row 2 gives 2 above, row 7 is capped to 5 above, row -1 with parent row 3 gives
    // 3 on, and row -1 with no parent gives 5 above.
    if (row >= 0)
        return std::min<NSInteger>(row, count);
    if (parent.isValid()) {
        *operation = NSTableViewDropOn;
        return parent.row();
    }
    return count;
}

} // namespace

// Filters by type, turns Qt's position into a proposed row and asks the data source. Although
// const, it changes the table's drop row, drop operation and last validated operation, which
// WithModifiers and dropMimeData read afterwards.
bool NSTableViewModel::canDropMimeData(const QMimeData* data, Qt::DropAction /*action*/, int row,
                                       int /*column*/, const QModelIndex& parent) const
{
    if (data == nullptr || mTable->mDataSource == nullptr)
        return false;
    // Only drags that carry a registered type reach the data source.
    const QStringList formats = mimeTypes();
    if (std::none_of(formats.begin(), formats.end(),
                     [data](const QString& format) { return data->hasFormat(format); }))
        return false;
    NSTableViewDropOperation operation;
    const NSInteger proposed = ProposedRow(row, parent, mTable->numberOfRows(), &operation);
    const bool ours = data == mTable->mOutgoingDrag.data();
    const NSDraggingInfo info(ours ? mTable : nullptr, data,
                              mTable->draggingSourceOperationMaskForLocal(ours));
    // The proposal must be stored before the call: the data source may replace it through
    // setDropRow_dropOperation, and storing it later would undo that.
    mTable->mDropRow = proposed;
    mTable->mDropOperation = operation;
    mTable->mLastValidated =
        mTable->mDataSource->tableView_validateDrop_proposedRow_proposedDropOperation(
            mTable, info, proposed, operation);
    return mTable->mLastValidated != NSDragOperationNone;
}

bool NSTableViewModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                    int column, const QModelIndex& parent)
{
    // Validation retargets the drop; run it for this very drop, then take it where it landed.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const bool ours = data == mTable->mOutgoingDrag.data();
    const NSDraggingInfo info(ours ? mTable : nullptr, data,
                              mTable->draggingSourceOperationMaskForLocal(ours));
    // The target comes from the table and not from the row argument. If row 2 was proposed and
    // validation retargeted to 5, the data source is told 5.
    return mTable->mDataSource->tableView_acceptDrop_row_dropOperation(
        mTable, info, mTable->mDropRow, mTable->mDropOperation);
}

// ---- Table ----

NSTableView::NSTableView(QWidget* parent) : NSTableView(NSRect{{0, 0}, {0, 0}}, parent) {}

NSTableView::NSTableView(NSRect frame, QWidget* parent)
    : NSControl(frame, parent), mView(new NSTableViewNative(this)),
      mModel(new NSTableViewModel(this))
{
    // setModel gives the view a new selection model, so the selectionChanged connection below has
    // to come after it.
    mView->setModel(mModel);
    mView->setSelectionBehavior(QAbstractItemView::SelectRows);
    mView->setSelectionMode(QAbstractItemView::SingleSelection);
    mView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    mView->setDragDropMode(QAbstractItemView::DragDrop);
    mView->setDragEnabled(true);
    mView->setDragDropOverwriteMode(false);
    mView->setDropIndicatorShown(true);
    mView->setDefaultDropAction(Qt::MoveAction);
    mView->setShowGrid(false);
    mView->setAlternatingRowColors(true);
    mView->verticalHeader()->hide();
    // Fixed sections stop the user from resizing rows, leaving their height to the default size
    // set in ApplyLooks.
    mView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mView->horizontalHeader()->setStretchLastSection(true);
    mView->setGeometry(rect());
    connect(mView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SyncSelectionFromView(); });
    ApplyLooks();
}

NSTableView::~NSTableView()
{
    // The native view asks the model about columns while it goes away: let it go first, before
    // the columns (children too) are deleted, and hear no more from the controller.
    if (mController != nullptr)
        disconnect(mController, nullptr, this, nullptr);
    // Left to Qt, the view would be deleted as a child in a base class destructor, after mColumns
    // and mController are gone, though the model still reads both.
    delete mView;
    mView = nullptr;
}

void NSTableView::resizeEvent(QResizeEvent* event)
{
    NSControl::resizeEvent(event);
    mView->setGeometry(rect());
}

// Appends the column and takes it over as a child; null or a column already present is ignored.
void NSTableView::addTableColumn(NSTableColumn* column)
{
    if (column == nullptr || mColumns.contains(column))
        return;
    mModel->beginReset();
    column->setParent(this);
    mColumns.append(column);
    mModel->endReset();
    connect(column, &NSTableColumn::changed, this, [this] {
        // Without rows there is no valid bottom-right index to report, so nothing is sent.
        if (numberOfRows() > 0)
            emit mModel->dataChanged(mModel->index(0, 0), mModel->index(int(numberOfRows()) - 1,
                                                                        int(mColumns.size()) - 1));
    });
    // The model reset dropped the view's selection, so it is restored from the controller.
    SyncSelectionToView();
}

NSTableColumn* NSTableView::tableColumnWithIdentifier(const QString& identifier) const
{
    for (NSTableColumn* column : mColumns) {
        if (column->identifier() == identifier)
            return column;
    }
    return nullptr;
}

void NSTableView::setRowHeight(CGFloat height)
{
    // Written as a negation so that NaN is refused along with zero and negative heights.
    if (!(height > 0))
        return;
    mRowHeight = height;
    ApplyLooks();
}

void NSTableView::ApplyLooks()
{
    const int pixels = int(std::lround(mRowHeight));
    // Lowered first, because the header's own minimum could otherwise keep small rows taller than
    // asked. Heights are rounded to whole pixels: 17.4 becomes 17 and 17.5 becomes 18.
    mView->verticalHeader()->setMinimumSectionSize(1);
    mView->verticalHeader()->setDefaultSectionSize(pixels);
}

void NSTableView::setAllowsMultipleSelection(bool flag)
{
    mAllowsMultipleSelection = flag;
    mView->setSelectionMode(flag ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
}

// Drops the connections to the previous controller, swaps in the new one inside a model reset and
// follows its signals. Null is allowed and leaves the table without rows.
void NSTableView::bindContent(NSArrayController* controller)
{
    if (mController != nullptr)
        disconnect(mController, nullptr, this, nullptr);
    mModel->beginReset();
    mController = controller;
    mModel->endReset();
    if (controller == nullptr)
        return;
    // The reset opens before the rows change and closes after, so the controller has to emit these
    // two signals in pairs. The flag stays set in between, keeping selection changes in the view
    // from being written to the controller.
    connect(controller, &NSArrayController::arrangedObjectsWillChange, this, [this] {
        mSyncingSelection = true;
        mModel->beginReset();
    });
    connect(controller, &NSArrayController::arrangedObjectsDidChange, this, [this] {
        mModel->endReset();
        // Cleared before the call below, which returns at once while the flag is set.
        mSyncingSelection = false;
        SyncSelectionToView();
    });
    connect(controller, &NSArrayController::selectionIndexesDidChange, this,
            [this] { SyncSelectionToView(); });
    // A controller destroyed before the table leaves it without rows.
    connect(controller, &QObject::destroyed, this, [this] {
        // The weak controller pointer is already null when destroyed is emitted, so this reset
        // finds zero rows.
        mModel->beginReset();
        mModel->endReset();
    });
    SyncSelectionToView();
}

NSInteger NSTableView::numberOfRows() const
{
    return mController != nullptr ? NSInteger(mController->count()) : 0;
}

NSInteger NSTableView::selectedRow() const
{
    const NSUInteger first = selectedRowIndexes().firstIndex();
    return first == NSNotFound ? -1 : NSInteger(first);
}

NSIndexSet NSTableView::selectedRowIndexes() const
{
    return mController != nullptr ? mController->selectionIndexes() : NSIndexSet();
}

// Builds the new selection and hands it to the controller; the view follows through
// selectionIndexesDidChange. With rows 1 and 2 selected, adding row 4 gives 1, 2 and 4 when
// extending, and 4 alone otherwise.
void NSTableView::selectRowIndexes_byExtendingSelection(const NSIndexSet& indexes, bool extend)
{
    if (mController == nullptr)
        return;
    NSIndexSet selection = extend ? mController->selectionIndexes() : NSIndexSet();
    for (const NSRange& range : indexes.ranges())
        selection.addIndexesInRange(range);
    mController->setSelectionIndexes(selection);
}

void NSTableView::editColumn_row(NSInteger column, NSInteger row)
{
    // An index out of range comes back invalid, and then nothing is edited.
    const QModelIndex index = mModel->index(int(row), int(column));
    if (index.isValid())
        mView->edit(index);
}

// Replaces the view's selection with the controller's. The flag is held throughout, since select
// emits selectionChanged and SyncSelectionFromView would otherwise write the rows straight back.
void NSTableView::SyncSelectionToView()
{
    if (mSyncingSelection)
        return;
    mSyncingSelection = true;
    QItemSelection selection;
    const int lastColumn = int(mColumns.size()) - 1;
    const NSIndexSet rows = selectedRowIndexes();
    if (lastColumn >= 0) {
        for (const NSRange& range : rows.ranges()) {
            // NSMaxRange is one past the end: location 3 with length 2 gives 5, so rows 3 to 4 are
            // selected across all columns.
            selection.select(mModel->index(int(range.location), 0),
                             mModel->index(int(NSMaxRange(range) - 1), lastColumn));
        }
    }
    mView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const NSInteger first = selectedRow();
    // Moves the current cell to the first selected row, where keyboard navigation continues.
    // NoUpdate keeps this from altering the selection just made.
    if (first >= 0 && lastColumn >= 0)
        mView->selectionModel()->setCurrentIndex(mModel->index(int(first), 0),
                                                 QItemSelectionModel::NoUpdate);
    mSyncingSelection = false;
}

void NSTableView::SyncSelectionFromView()
{
    if (mSyncingSelection || mController == nullptr)
        return;
    NSIndexSet rows;
    for (const QModelIndex& index : mView->selectionModel()->selectedRows())
        rows.addIndex(NSUInteger(index.row()));
    // Setting the indexes can make the controller announce the change; the flag turns the
    // resulting SyncSelectionToView into a no-op.
    mSyncingSelection = true;
    mController->setSelectionIndexes(rows);
    mSyncingSelection = false;
}

// Types accumulate over several calls and duplicates are skipped. Drops are switched on for the
// viewport too, because a scroll area receives its drag events there.
void NSTableView::registerForDraggedTypes(const QStringList& types)
{
    for (const QString& type : types) {
        if (!mDraggedTypes.contains(type))
            mDraggedTypes.append(type);
    }
    mView->setAcceptDrops(!mDraggedTypes.isEmpty());
    mView->viewport()->setAcceptDrops(!mDraggedTypes.isEmpty());
}

void NSTableView::setDraggingSourceOperationMask_forLocal(NSDragOperation mask, bool isLocal)
{
    (isLocal ? mLocalMask : mRemoteMask) = mask;
    // One non-empty mask is enough to allow dragging: local None with remote Copy still starts
    // drags.
    mView->setDragEnabled(mLocalMask != NSDragOperationNone || mRemoteMask != NSDragOperationNone);
}

NSDragOperation NSTableView::draggingSourceOperationMaskForLocal(bool isLocal) const
{
    return isLocal ? mLocalMask : mRemoteMask;
}

// Meant to be called by the data source during validation. The target lasts until the next
// validation, which stores its own proposal over it.
void NSTableView::setDropRow_dropOperation(NSInteger row, NSTableViewDropOperation operation)
{
    mDropRow = row;
    mDropOperation = operation;
}
