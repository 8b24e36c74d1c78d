/*
 * Fills the part of a checkerboard that needs repainting, picking each square's grey from its
 * column and row. The grid is anchored at (0, 0) and not at the dirty rectangle, so partial
 * repaints line up with what is already on screen.
 */
#include "CocoaX/NSUIOpacityGridView.h"

#include "AppKit/NSGraphicsContext.h"
#include "CoreX/CoreMachDebug.h"

#include <algorithm>
#include <cmath>

NS_REGISTER_CLASS(NSUIOpacityGridView);

NSUIOpacityGridView::NSUIOpacityGridView(NSRect frame, QWidget* parent) : NSView(frame, parent)
{
    _gridSizePixels = sDefaultGridViewSizePixels;
}

void NSUIOpacityGridView::setGridSizePixels(int size)
{
    if (!CoreVerify(size >= 1))
        return;
    _gridSizePixels = size;
}

void NSUIOpacityGridView::drawRect(NSRect dirtyRect)
{
    CGContextRef context = NSCurrentCGContext();
    const double c = _gridSizePixels;
    if (context == nullptr || !(c >= 1))
        return;
    // Only the squares that meet both the bounds and the dirty rect: the same picture as filling
    // the whole grid from (0, 0), in work bounded by what is shown.
    const NSRect b = bounds();
    // Clamping at 0 keeps the column and row numbers from going negative, so the remainder used
    // for the colour is 0 or 1.
    const double left = std::max<double>(0, std::max(b.origin.x, dirtyRect.origin.x));
    const double bottom = std::max<double>(0, std::max(b.origin.y, dirtyRect.origin.y));
    const double right =
        std::min<double>(b.origin.x + b.size.width, dirtyRect.origin.x + dirtyRect.size.width);
    const double top =
        std::min<double>(b.origin.y + b.size.height, dirtyRect.origin.y + dirtyRect.size.height);
    // Stops when the two rectangles do not overlap.
    if (!(right > left) || !(top > bottom))
        return;
    // The last index is exclusive. With squares of 40, left 50 and right 130 give floor 1 and ceil
    // 4, so columns 1 to 3 are filled.
    const long firstColumn = static_cast<long>(std::floor(left / c));
    const long lastColumn = static_cast<long>(std::ceil(right / c));
    const long firstRow = static_cast<long>(std::floor(bottom / c));
    const long lastRow = static_cast<long>(std::ceil(top / c));
    CGContextSaveGState(context);
    for (long j = firstRow; j < lastRow; ++j) {
        for (long i = firstColumn; i < lastColumn; ++i) {
            // Column 0 of row 0 is light, and its neighbours in either direction have an odd sum
            // and are dark.
            const CGFloat grey = (i + j) % 2 == 0 ? 0.9f : 0.5f;
            CGContextSetRGBFillColor(context, grey, grey, grey, 1);
            CGContextFillRect(context,
                              CGRectMake(static_cast<CGFloat>(i * c), static_cast<CGFloat>(j * c),
                                         static_cast<CGFloat>(c), static_cast<CGFloat>(c)));
        }
    }
    CGContextRestoreGState(context);
}

bool import_NSUIOpacityGridView()
{
    return true;
}
