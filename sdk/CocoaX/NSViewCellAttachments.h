// Cells attached to a view: small buttons and sliders that are cells, not views, drawn and
// tracked by the view that keeps them. One view may keep several lists.
//
// Frames are in the view's bottom-up coordinates. The view owns the cells it attaches (they are
// made its children), so a cell lives as long as the view; nothing removes a cell once added.
// Tracking is event-driven: the press begins it, moves continue it, the release ends it.
//
// Main thread only.
#pragma once

#include "AppKit/NSCell.h"
#include "AppKit/NSGeometry.h"
#include "AppKit/NSView.h"

#include <QPointer>

#include <vector>

class NSViewCellAttachments {
public:
    // One attached cell with its frame; a pair without a cell has the zero frame.
    struct Pair {
        QPointer<NSCell> cell;
        NSPoint origin{0, 0};
        NSSize size{0, 0};

        NSRect cellFrame() const
        {
            return cell.isNull() ? NSMakeRect(0, 0, 0, 0)
                                 : NSMakeRect(origin.x, origin.y, size.width, size.height);
        }
    };

    const std::vector<Pair>& pairs() const { return mCellArray; }
    std::vector<Pair>& pairs() { return mCellArray; }

    // The pair being tracked (an index into the list), -1 when none.
    int trackedPair = -1;

private:
    std::vector<Pair> mCellArray;
};

// The category on views. `view` is the view that keeps the list; frames are in its bounds.
// Appends (cell, origin, size); a nil cell is kept as an empty pair. The view becomes the cell's
// owner.
void cellAttachmentsAdd(NSViewCellAttachments& list, NSView* view, NSCell* cell, NSPoint origin,
                        NSSize size);
// The same with the cell's own cellSize.
void cellAttachmentsAdd(NSViewCellAttachments& list, NSView* view, NSCell* cell, NSPoint origin);
// The origin of the first pair holding the cell; (0, 0) when none does.
NSPoint cellAttachmentsOrigin(const NSViewCellAttachments& list, const NSCell* cell);
// Moves every cell to the top of the bounds: y = bounds height - cellSize height - margin; x and
// the stored size stay.
void cellAttachmentsSetBounds(NSViewCellAttachments& list, NSRect bounds, CGFloat margin);
// Draws each cell in its frame through the current graphics context (inside the view's
// drawRect:); a pair without a cell is reported ("cell") and skipped. `rect` is not used.
void cellAttachmentsDraw(const NSViewCellAttachments& list, NSView* view, NSRect rect);
// The view's mouseDown: event: the first enabled cell whose frame holds the click (as
// NSMouseInRect counts it) is highlighted and tracks the mouse; YES when a cell took the click.
bool cellAttachmentsMouseDown(NSViewCellAttachments& list, NSView* view, NSEvent* event);
// The view's mouseDragged: event while a cell tracks; YES when one does.
bool cellAttachmentsMouseDragged(NSViewCellAttachments& list, NSView* view, NSEvent* event);
// The view's mouseUp: event: the cell ends tracking (sending its action when released inside)
// and is no longer highlighted; YES when a cell was tracking.
bool cellAttachmentsMouseUp(NSViewCellAttachments& list, NSView* view, NSEvent* event);

bool import_NSViewCellAttachments();
