#include "AppKit/NSImage.h"

#include "AppKit/NSBitmapImageRepQt.h"
#include "QuickTime/SaturatingCast.h"

#include <QPainter>

#include <algorithm>

NSImage::~NSImage() = default;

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
        if (!rep.drawInRect(painter, QRectF(0, 0, width, height)))
            return NSData();
    }
    auto bitmap = NSBitmapImageRepFromQImage(canvas);
    return bitmap != nullptr ? bitmap->TIFFRepresentation() : NSData();
}
