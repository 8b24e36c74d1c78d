/*
 * Registers and implements a view whose drawing method is deliberately empty.
 */
#include "CocoaX/NSUIGraphPaperView.h"

NS_REGISTER_CLASS(NSUIGraphPaperView);

NSUIGraphPaperView::NSUIGraphPaperView(NSRect frame, QWidget* parent) : NSView(frame, parent) {}

void NSUIGraphPaperView::drawRect(NSRect) {}

bool import_NSUIGraphPaperView()
{
    return true;
}
