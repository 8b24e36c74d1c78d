#include "AppKit/NSImage.h"

#include "AppKit/NSBitmapImageRepQt.h"
#include "CoreGraphics/CoreGraphicsQt.h"
#include "QuickTime/SaturatingCast.h"

#include <QPainter>

#include <algorithm>

NSImage::NSImage(CGImageRef image)
{
    auto rep = std::make_shared<NSBitmapImageRep>();
    if (rep->initWithCGImage(image))
        addRepresentation(std::move(rep));
}

NSImage::~NSImage() = default;

NSImageRep* NSImage::bestRepresentationForDevice(const void*) const
{
    return mReps.empty() ? nullptr : mReps.front().get();
}

bool NSImage::drawRepresentation(NSImageRep* representation, NSRect rect,
                                 CGContextRef context) const
{
    return representation != nullptr && representation->drawInRect(context, rect);
}

std::shared_ptr<NSImage> NSImage::imageWithData(const NSData& data)
{
    auto rep = NSBitmapImageRep::imageRepWithData(data);
    if (rep == nullptr)
        return nullptr;
    auto image = std::make_shared<NSImage>();
    image->addRepresentation(std::move(rep));
    return image;
}

NSSize NSImage::size() const
{
    if (mSizeSet)
        return mSize;
    return mReps.empty() ? NSSize{0, 0} : mReps.front()->size();
}

void NSImage::setSize(NSSize size)
{
    mSize = size;
    mSizeSet = true;
}

void NSImage::addRepresentation(std::shared_ptr<NSImageRep> rep)
{
    if (rep == nullptr || std::find(mReps.begin(), mReps.end(), rep) != mReps.end())
        return;
    mReps.push_back(std::move(rep));
}

void NSImage::removeRepresentation(const NSImageRep* rep)
{
    std::erase_if(mReps,
                  [rep](const std::shared_ptr<NSImageRep>& held) { return held.get() == rep; });
}

NSData NSImage::TIFFRepresentation() const
{
    if (mReps.empty())
        return NSData();
    const NSImageRep& rep = *mReps.front();
    if (const auto* bitmap = dynamic_cast<const NSBitmapImageRep*>(&rep))
        return bitmap->TIFFRepresentation();

    int width = rep.pixelsWide();
    int height = rep.pixelsHigh();
    if (width <= 0 || height <= 0) {
        width = SaturatingCast<int>(rep.size().width);
        height = SaturatingCast<int>(rep.size().height);
    }
    if (width <= 0 || height <= 0)
        return NSData();
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return NSData();
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        CGContextRef context = CGContextCreateWithQPainter(&painter, height);
        const bool drawn = rep.drawInRect(
            context, NSMakeRect(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height)));
        CGContextRelease(context);
        if (!drawn)
            return NSData();
    }
    auto bitmap = NSBitmapImageRepFromQImage(canvas);
    return bitmap != nullptr ? bitmap->TIFFRepresentation() : NSData();
}
