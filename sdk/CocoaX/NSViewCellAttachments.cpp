/*
 * Lays out, draws and tracks the cells a view keeps in a list. A press looks for the cell under
 * the mouse and stores its index in the list; drags and the release find the cell through that
 * index, and the release clears it. Cells are held by weak pointers, so a pair can outlive its
 * cell and each use checks for that.
 */
#include "CocoaX/NSViewCellAttachments.h"

#include "AppKit/NSEvent.h"
#include "CocoaX/CocoaXVerify.h"

void cellAttachmentsAdd(NSViewCellAttachments& list, NSView* view, NSCell* cell, NSPoint origin,
                        NSSize size)
{
    // The empty pair still takes up an index, so later cells keep the position that their order of
    // adding gives them.
    if (cell == nullptr) {
        list.pairs().push_back(NSViewCellAttachments::Pair{});
        return;
    }
    cell->setParent(view);
    list.pairs().push_back(NSViewCellAttachments::Pair{cell, origin, size});
}

void cellAttachmentsAdd(NSViewCellAttachments& list, NSView* view, NSCell* cell, NSPoint origin)
{
    cellAttachmentsAdd(list, view, cell, origin,
                       cell != nullptr ? cell->cellSize() : NSMakeSize(0, 0));
}

NSPoint cellAttachmentsOrigin(const NSViewCellAttachments& list, const NSCell* cell)
{
    for (const auto& pair : list.pairs())
        if (pair.cell == cell && cell != nullptr)
            return pair.origin;
    return NSPoint{0, 0};
}

void cellAttachmentsSetBounds(NSViewCellAttachments& list, NSRect bounds, CGFloat margin)
{
    // Uses the cell's present cellSize, not the size stored in the pair. Bounds 200 high, a cell
    // 20 high and a margin of 5 give y = 175.
    for (auto& pair : list.pairs())
        if (!pair.cell.isNull())
            pair.origin.y = bounds.size.height - pair.cell->cellSize().height - margin;
}

void cellAttachmentsDraw(const NSViewCellAttachments& list, NSView* view, NSRect)
{
    for (const auto& pair : list.pairs()) {
        if (!CocoaXVerifyText(!pair.cell.isNull(), "cell"))
            continue;
        pair.cell->drawWithFrame(pair.cellFrame(), view);
    }
}

bool cellAttachmentsMouseDown(NSViewCellAttachments& list, NSView* view, NSEvent* event)
{
    // Forgets any earlier tracking first, so a press that hits no cell leaves nothing for later
    // drags to act on.
    list.trackedPair = -1;
    if (event == nullptr)
        return false;
    const NSPoint point = view->convertPoint_fromView(event->locationInWindow(), nullptr);
    for (std::size_t i = 0; i < list.pairs().size(); ++i) {
        const auto& pair = list.pairs()[i];
        if (!CocoaXVerifyText(!pair.cell.isNull(), "cell"))
            continue;
        const NSRect frame = pair.cellFrame();
        // A disabled cell does not stop the search, so a later pair under the same point can still
        // take the click. Where enabled cells overlap, the one added first wins.
        if (!NSMouseInRect(point, frame, false) || !pair.cell->isEnabled())
            continue;
        list.trackedPair = static_cast<int>(i);
        pair.cell->setHighlighted(true);
        view->setNeedsDisplay(true);
        pair.cell->trackMouseDown(event, frame, view);
        return true;
    }
    return false;
}

namespace {

// The cell being tracked, or nil (and the tracking forgotten) when there is none.
NSCell* TrackedCell(NSViewCellAttachments& list)
{
    if (list.trackedPair < 0 || list.trackedPair >= static_cast<int>(list.pairs().size())) {
        list.trackedPair = -1;
        return nullptr;
    }
    return list.pairs()[static_cast<std::size_t>(list.trackedPair)].cell.data();
}

} // namespace

bool cellAttachmentsMouseDragged(NSViewCellAttachments& list, NSView* view, NSEvent* event)
{
    NSCell* cell = TrackedCell(list);
    // Also true when the tracked cell was destroyed in the middle of the drag.
    if (cell == nullptr)
        return false;
    cell->trackMouseDragged(event);
    view->setNeedsDisplay(true);
    return true;
}

bool cellAttachmentsMouseUp(NSViewCellAttachments& list, NSView* view, NSEvent* event)
{
    // Held weakly because the action sent by trackMouseUp may destroy the cell.
    QPointer<NSCell> cell = TrackedCell(list);
    // Cleared before the cell runs its action, so tracking has already ended for any code the
    // action calls.
    list.trackedPair = -1;
    if (cell.isNull())
        return false;
    cell->trackMouseUp(event);
    // The action may have changed the view; the cell is still its child unless it went with it.
    if (!cell.isNull())
        cell->setHighlighted(false);
    view->setNeedsDisplay(true);
    return true;
}

bool import_NSViewCellAttachments()
{
    return true;
}
