/*
 * Exercises an array controller alone, then a table view bound to one. Rows are variant maps in
 * one shared array: the controller edits that array and owns the selection, and the table's model
 * and selection follow it in both directions. For drags, the model or real Qt events lead into a
 * recording data source, which notes what it was offered and answers as the test has set it. Tests
 * set those answers first, trigger the drop, then read the records.
 */
#include "AppKit/NSApplication.h"
#include "AppKit/NSArrayController.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSTableView.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QVariantMap Row(const QString& name)
{
    return {{"name", name}};
}

// Reads the rows in arranged order, so one comparison checks both content and order.
QStringList Names(const NSArrayController& controller)
{
    QStringList names;
    for (const QVariant& row : controller.arrangedObjects())
        names.append(row.toMap().value("name").toString());
    return names;
}

NSIndexSet SetOf(std::initializer_list<NSUInteger> indexes)
{
    NSIndexSet set;
    for (NSUInteger index : indexes)
        set.addIndex(index);
    return set;
}

TEST(NSArrayController, SharesItsContentAndKeepsTheSelectionOnItsObjects)
{
    NSArrayController controller;
    EXPECT_EQ(controller.count(), 0u);
    // Adding before any content was set must still work, and leaves the controller with an array
    // of its own.
    controller.addObject(Row("made"));
    ASSERT_NE(controller.content(), nullptr);

    // The test keeps this reference so that it can see the controller's later changes in the same
    // array.
    const NSMutableArrayRef array = NSMutableArrayMake({Row("a"), Row("b"), Row("c")});
    controller.setContent(array);
    EXPECT_TRUE(controller.selectionIndexes().isEmpty());

    // Inserting selects what was inserted, into the one shared array.
    EXPECT_TRUE(controller.insertObject_atArrangedObjectIndex(Row("x"), 1));
    EXPECT_EQ(Names(controller), (QStringList{"a", "x", "b", "c"}));
    EXPECT_EQ(array->size(), 4);
    EXPECT_EQ(controller.selectionIndex(), 1u);
    // The indexes are places in the finished array. From a, x, b, c, y goes to 0, which makes five
    // rows, and then z goes to 5, the new end.
    EXPECT_TRUE(
        controller.insertObjects_atArrangedObjectIndexes({Row("y"), Row("z")}, SetOf({0, 5})));
    EXPECT_EQ(Names(controller), (QStringList{"y", "a", "x", "b", "c", "z"}));
    EXPECT_EQ(controller.selectionIndexes(), SetOf({0, 5}));

    // Out of range: refused, nothing changes.
    EXPECT_FALSE(controller.insertObject_atArrangedObjectIndex(Row("late"), 7));
    // One object for two indexes does not match, so nothing is inserted.
    EXPECT_FALSE(controller.insertObjects_atArrangedObjectIndexes({Row("p")}, SetOf({0, 1})));
    // Index 2 exists but 6 does not, with six rows numbered 0 to 5. One bad index refuses the
    // whole call, so row 2 stays too.
    EXPECT_FALSE(controller.removeObjectsAtArrangedObjectIndexes(SetOf({2, 6})));
    EXPECT_FALSE(controller.setValue_forKey_atArrangedObjectIndex("n", "name", 6));
    EXPECT_EQ(controller.count(), 6u);

    // Removing keeps selected survivors on their objects; removing the selection selects the
    // object that took the first removed place, or the last one.
    controller.setSelectionIndexes(SetOf({1, 4, 9}));
    // The selection setter is more lenient than the removal: it drops the missing index 9 and
    // keeps 1 and 4, which are a and c.
    EXPECT_EQ(controller.selectionIndexes(), SetOf({1, 4}));
    // Taking out y at 0 and x at 2 moves a from 1 to 0 and c from 4 to 2. The selection follows
    // the objects, not the old numbers.
    EXPECT_TRUE(controller.removeObjectsAtArrangedObjectIndexes(SetOf({0, 2})));
    EXPECT_EQ(Names(controller), (QStringList{"a", "b", "c", "z"}));
    EXPECT_EQ(controller.selectedObjects(), (QVariantList{Row("a"), Row("c")}));
    // Removes the selected a and c. The first removed place was 0, where b now stands, so b
    // becomes selected.
    controller.remove(nullptr);
    EXPECT_EQ(Names(controller), (QStringList{"b", "z"}));
    EXPECT_EQ(controller.selectionIndexes(), SetOf({0}));
    // Selects z, the last row. Once it is removed, place 1 no longer exists, so the selection
    // falls back to b at 0.
    controller.setSelectionIndex(1);
    controller.remove(nullptr);
    EXPECT_EQ(controller.selectionIndexes(), SetOf({0}));

    // Editing a key changes the shared array; setting the same array changes nothing.
    EXPECT_TRUE(controller.setValue_forKey_atArrangedObjectIndex("B", "name", 0));
    EXPECT_EQ(array->at(0).toMap().value("name"), "B");
    // The spy is created after the edit above, so it counts only what setting the same array again
    // emits.
    QSignalSpy changes(&controller, &NSArrayController::arrangedObjectsDidChange);
    controller.setContent(array);
    EXPECT_EQ(changes.count(), 0);
    // Without an object to insert, add() appends a new empty map.
    controller.add(nullptr);
    EXPECT_EQ(controller.arrangedObjects().back(), QVariant(QVariantMap()));
}

// A data source that records the drag messages and answers as it is told.
class RecordingSource : public NSTableViewDataSource {
public:
    // Keeps the rows it was asked to write and offers them under the one type "rows", which the
    // table fixture registers for drops.
    bool tableView_writeRowsWithIndexes_toPasteboard(NSTableView*, const NSIndexSet& rows,
                                                     NSPasteboard& pasteboard) override
    {
        written = rows;
        pasteboard.declareTypes({"rows"}, nullptr);
        pasteboard.setString("dragged", "rows");
        return true;
    }
    // Records the proposal, then optionally moves the drop before answering. The modifier keys are
    // read here, during the call, because they belong to the event being handled at that moment.
    NSDragOperation tableView_validateDrop_proposedRow_proposedDropOperation(
        NSTableView* table, const NSDraggingInfo& info, NSInteger row,
        NSTableViewDropOperation operation) override
    {
        proposedRow = row;
        proposedOperation = operation;
        fromTable = info.draggingSource() == table;
        modifiers = NSApp->currentEvent()->modifierFlags();
        // Any negative target leaves the drop where the table proposed it.
        if (retargetTo >= 0)
            table->setDropRow_dropOperation(retargetTo, NSTableViewDropAbove);
        return answer;
    }
    bool tableView_acceptDrop_row_dropOperation(NSTableView*, const NSDraggingInfo& info,
                                                NSInteger row, NSTableViewDropOperation) override
    {
        acceptedRow = row;
        acceptedText = info.draggingPasteboard().stringForType("rows");
        return true;
    }

    NSIndexSet written;
    // -2 is a row none of the tests expect, so a value left at -2 shows that the call never came.
    NSInteger proposedRow = -2;
    NSTableViewDropOperation proposedOperation = NSTableViewDropOn;
    bool fromTable = false;
    NSUInteger modifiers = 0;
    NSInteger retargetTo = -1;
    NSDragOperation answer = NSDragOperationMove;
    NSInteger acceptedRow = -2;
    QString acceptedText;
};

// A shown table of four rows with one editable and one fixed column. The controller is declared
// before the table, so it is destroyed after the table that is bound to it.
struct TableFixture {
    NSArrayController controller;
    NSTableView table{NSRect{{0, 0}, {240, 200}}};
    RecordingSource source;

    TableFixture()
    {
        controller.setContent(NSMutableArrayMake({Row("a"), Row("b"), Row("c"), Row("d")}));
        auto* name = new NSTableColumn("name");
        name->setTitle("Name");
        auto* fixed = new NSTableColumn("other");
        fixed->setEditable(false);
        table.addTableColumn(name);
        table.addTableColumn(fixed);
        table.bindContent(&controller);
        table.setDataSource(&source);
        table.registerForDraggedTypes({"rows", NSURLPboardType});
        table.setAllowsMultipleSelection(true);
        table.show();
    }
};

TEST(NSTableView, ShowsEditsAndSelectsThroughTheController)
{
    TableFixture f;
    NSTableViewModel* model = f.table.model();
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), "c");

    // Only editable columns take edits; an edit is the controller's.
    EXPECT_TRUE(model->setData(model->index(1, 0), "renamed"));
    // Reads the controller's own array, which shows that the model keeps no separate copy of the
    // edited row.
    EXPECT_EQ(f.controller.content()->at(1).toMap().value("name"), "renamed");
    EXPECT_FALSE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(1, 1), "x"));

    // Selection both ways, kept across a change of the rows.
    f.controller.setSelectionIndexes(SetOf({1, 3}));
    QItemSelectionModel* selection = f.table.tableView()->selectionModel();
    EXPECT_EQ(selection->selectedRows().size(), 2);
    // An insert selects the inserted row, so the view goes from two selected rows to row 0 alone.
    f.controller.insertObject_atArrangedObjectIndex(Row("new"), 0);
    ASSERT_EQ(selection->selectedRows().size(), 1);
    EXPECT_EQ(selection->selectedRows().front().row(), 0);
    // Now the other direction, from the view to the controller. The Rows flag extends the
    // selection to both columns; selectedRows() lists only rows selected in full.
    selection->select(model->index(2, 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(f.controller.selectionIndexes(), SetOf({2}));
    EXPECT_EQ(f.table.selectedRow(), 2);

    // Row height and column fonts.
    f.table.setRowHeight(16);
    EXPECT_EQ(f.table.tableView()->verticalHeader()->defaultSectionSize(), 16);
    const NSFont font = NSFont::systemFontOfSize(NSFont::smallSystemFontSize());
    f.table.tableColumns().front()->setDataCellFont(font);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::FontRole).value<QFont>(), font.qFont());
}

// Qt's drop positions become the platform's proposed rows; the data source's retargeting
// decides where the drop is taken; a drag this table made has the table as its source.
TEST(NSTableView, DropPositionsAndSourceReachTheDataSource)
{
    TableFixture f;
    NSTableViewModel* model = f.table.model();

    // Three cells cover only two rows, since row 1 is given through both of its columns. The data
    // source must receive each row once, as 1 and 3.
    QMimeData* own = model->mimeData({model->index(1, 0), model->index(3, 0), model->index(1, 1)});
    ASSERT_NE(own, nullptr);
    // The caller of mimeData() owns the result, so the test has to free it.
    std::unique_ptr<QMimeData> ownData(own);
    EXPECT_EQ(f.source.written, SetOf({1, 3}));
    EXPECT_EQ(f.table.outgoingDragData(), own);

    struct Case {
        int row;
        QModelIndex parent;
        NSInteger proposed;
        NSTableViewDropOperation operation;
    };
    // A Qt row without a parent is a gap, so 0 is above the first row and 4 is after the last. Row
    // -1 without a parent is the empty area and becomes the end, 4. Row -1 with a parent means on
    // that row, here 2.
    const Case cases[] = {
        {0, {}, 0, NSTableViewDropAbove},
        {4, {}, 4, NSTableViewDropAbove},
        {-1, {}, 4, NSTableViewDropAbove},
        {-1, model->index(2, 0), 2, NSTableViewDropOn},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(model->canDropMimeData(own, Qt::MoveAction, c.row, 0, c.parent));
        EXPECT_EQ(f.source.proposedRow, c.proposed);
        EXPECT_EQ(f.source.proposedOperation, c.operation);
        EXPECT_TRUE(f.source.fromTable);
    }

    // Retargeted: taken where the data source said.
    f.source.retargetTo = 1;
    // Qt offers gap 3, validation moves the drop to 1, and the accepting call must receive 1.
    EXPECT_TRUE(model->dropMimeData(own, Qt::MoveAction, 3, 0, {}));
    EXPECT_EQ(f.source.acceptedRow, 1);
    EXPECT_EQ(f.source.acceptedText, "dragged");

    // Foreign data has no source; a refused validation takes nothing.
    QMimeData foreign;
    foreign.setData("rows", "theirs");
    f.source.retargetTo = -1;
    f.source.answer = NSDragOperationNone;
    // Clears the 1 left by the previous drop, so that an unwanted accept would show.
    f.source.acceptedRow = -2;
    EXPECT_FALSE(model->dropMimeData(&foreign, Qt::CopyAction, 0, 0, {}));
    EXPECT_FALSE(f.source.fromTable);
    EXPECT_EQ(f.source.acceptedRow, -2);
}

// A real drop on the viewport: the drop's modifier keys are the current event's while the data
// source validates and takes it (Qt's Ctrl is the platform's Command), and the drop lands between
// the rows it falls on.
TEST(NSTableView, ViewportDropCarriesTheModifierKeys)
{
    TableFixture f;
    QTableView* view = f.table.tableView();
    const QRect second = view->visualRect(f.table.model()->index(1, 0));
    ASSERT_TRUE(second.isValid());
    QMimeData foreign;
    foreign.setData("rows", "theirs");

    // One pixel below the top edge of row 1 counts as the gap above it, so the proposed row is 1.
    const QPoint upperHalf(second.center().x(), second.top() + 1);
    // Qt hands moves and the drop to the widget that took the drag's entry.
    QDragEnterEvent enter(upperHalf, Qt::CopyAction | Qt::MoveAction, &foreign, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(upperHalf, Qt::CopyAction | Qt::MoveAction, &foreign, Qt::LeftButton,
                        Qt::AltModifier);
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(f.source.proposedRow, 1);
    EXPECT_TRUE(f.source.modifiers & NSAlternateKeyMask);

    // The move carried Alt and the drop carries Ctrl. Different keys prove that the drop's own
    // modifiers are used and not those left from the move.
    QDropEvent drop(QPointF(upperHalf), Qt::CopyAction | Qt::MoveAction, &foreign, Qt::LeftButton,
                    Qt::ControlModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_EQ(f.source.acceptedRow, 1);
    EXPECT_TRUE(f.source.modifiers & NSCommandKeyMask); // Qt's Ctrl
    EXPECT_FALSE(f.source.modifiers & NSAlternateKeyMask);
    EXPECT_EQ(f.source.acceptedText, "theirs");
}

} // namespace
