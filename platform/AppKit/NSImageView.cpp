#include "AppKit/NSImageView.h"

NSImageView::NSImageView(QWidget* parent) : NSControl(parent) {}

NSImageView::~NSImageView() = default;

void NSImageView::setImage(std::shared_ptr<NSImage> image)
{
    mImage = std::move(image);
    setNeedsDisplay(true);
}

void NSImageView::drawRect(NSRect)
{
    if (!mImage)
        return;
    const NSSize size = mImage->size();
    mImage->drawInRect(bounds(), NSMakeRect(0, 0, size.width, size.height), NSCompositeSourceOver,
                       1);
}
