#include "AppKit/NSImage.h"

NSBitmapImageRep::NSBitmapImageRep(CGImageRef image) : mImage(CGImageRetain(image)) {}

NSBitmapImageRep::~NSBitmapImageRep()
{
    CGImageRelease(mImage);
}

NSSize NSBitmapImageRep::size() const
{
    if (mImage == nullptr)
        return CGSizeMake(0, 0);
    return CGSizeMake(static_cast<CGFloat>(CGImageGetWidth(mImage)),
                      static_cast<CGFloat>(CGImageGetHeight(mImage)));
}

bool NSBitmapImageRep::drawInRect(CGContextRef context, NSRect rect) const
{
    if (mImage == nullptr || context == nullptr)
        return false;
    CGContextDrawImage(context, rect, mImage);
    return true;
}

NSImage::NSImage(CGImageRef image)
{
    addRepresentation(std::make_unique<NSBitmapImageRep>(image));
}

void NSImage::addRepresentation(std::unique_ptr<NSImageRep> representation)
{
    if (representation)
        mReps.push_back(std::move(representation));
}

NSImageRep* NSImage::bestRepresentationForDevice(const void* /*deviceDescription*/) const
{
    return mReps.empty() ? nullptr : mReps.front().get();
}

bool NSImage::drawRepresentation(NSImageRep* representation, NSRect rect,
                                 CGContextRef context) const
{
    return representation != nullptr && representation->drawInRect(context, rect);
}
