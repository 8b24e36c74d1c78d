#include "CocoaX/NSViewCellAttachments.h"

#include "CocoaX/CocoaXVerify.h"

#include <QPainter>

namespace {

// A pair's frame in the view's top-down widget coordinates.
QRectF WidgetFrame(const NSViewCellAttachments::Pair& pair, const QWidget* view)
{
    const NSRect frame = pair.cellFrame();
    return QRectF(frame.origin.x, view->height() - frame.origin.y - frame.size.height,
                  frame.size.width, frame.size.height);
}

} // namespace

void cellAttachmentsAdd(NSViewCellAttachments& list, QWidget* view, NSCell* cell, NSPoint origin,
                        NSSize size)
{
    if (cell == nullptr) {
        list.pairs().push_back(NSViewCellAttachments::Pair{});
        return;
    }
    cell->setParent(view);
    list.pairs().push_back(NSViewCellAttachments::Pair{cell, origin, size});
}

void cellAttachmentsAdd(NSViewCellAttachments& list, QWidget* view, NSCell* cell, NSPoint origin)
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
    for (auto& pair : list.pairs())
        if (!pair.cell.isNull())
            pair.origin.y = bounds.size.height - pair.cell->cellSize().height - margin;
}

void cellAttachmentsDraw(const NSViewCellAttachments& list, QWidget* view, QPainter& painter)
{
    for (const auto& pair : list.pairs()) {
        if (!CocoaXVerifyText(!pair.cell.isNull(), "cell"))
            continue;
        const QRectF frame = WidgetFrame(pair, view);
        if (!frame.isEmpty())
            pair.cell->drawWithFrame(frame, painter, view);
    }
}

bool cellAttachmentsMouseDown(NSViewCellAttachments& list, QWidget* view, const QPointF& point)
{
    list.trackedPair = -1;
    for (std::size_t i = 0; i < list.pairs().size(); ++i) {
        const auto& pair = list.pairs()[i];
        if (!CocoaXVerifyText(!pair.cell.isNull(), "cell"))
            continue;
        const QRectF frame = WidgetFrame(pair, view);
        if (!frame.contains(point) || !pair.cell->isEnabled())
            continue;
        list.trackedPair = static_cast<int>(i);
        pair.cell->setHighlighted(true);
        pair.cell->startTracking(point, frame);
        view->update();
        return true;
    }
    return false;
}

bool cellAttachmentsMouseDragged(NSViewCellAttachments& list, QWidget* view, const QPointF& point)
{
    if (list.trackedPair < 0 || list.trackedPair >= static_cast<int>(list.pairs().size()))
        return false;
    const auto& pair = list.pairs()[static_cast<std::size_t>(list.trackedPair)];
    if (pair.cell.isNull())
        return false;
    pair.cell->continueTracking(point, WidgetFrame(pair, view));
    view->update();
    return true;
}

bool cellAttachmentsMouseUp(NSViewCellAttachments& list, QWidget* view, const QPointF& point)
{
    if (list.trackedPair < 0 || list.trackedPair >= static_cast<int>(list.pairs().size()))
        return false;
    const auto& pair = list.pairs()[static_cast<std::size_t>(list.trackedPair)];
    list.trackedPair = -1;
    if (pair.cell.isNull())
        return false;
    const QRectF frame = WidgetFrame(pair, view);
    QPointer<NSCell> cell = pair.cell;
    cell->stopTracking(point, frame, frame.contains(point));
    // The action may have changed the view; the cell is still its child.
    if (!cell.isNull())
        cell->setHighlighted(false);
    view->update();
    return true;
}

bool import_NSViewCellAttachments()
{
    return true;
}
