/*
 * Finds an image's bitmap representation and measures bitmaps in pixels. The image overload of
 * sizePixels searches with firstBitmapImageRep, falls back to a bitmap made from TIFF data, and
 * hands the result to the representation overload. That fallback changes the image, so a later
 * search finds the added bitmap.
 */
#include "CocoaX/NSImage_CocoaX.h"

#include "CoreX/CoreMachDebug.h"

NSSize sizePixels(const NSBitmapImageRep* rep)
{
    if (rep == nullptr)
        return NSMakeSize(0, 0);
    return NSMakeSize(static_cast<CGFloat>(rep->pixelsWide()),
                      static_cast<CGFloat>(rep->pixelsHigh()));
}

std::shared_ptr<NSBitmapImageRep> firstBitmapImageRep(const NSImage* image)
{
    const auto* repArray = image != nullptr ? &image->representations() : nullptr;
    if (!CoreVerify(repArray))
        return nullptr;
    for (const std::shared_ptr<NSImageRep>& rep : *repArray) {
        if (auto bitmap = std::dynamic_pointer_cast<NSBitmapImageRep>(rep))
            return bitmap;
    }
    // A list without a bitmap gives null with no report here; the caller decides whether that is a
    // failure.
    return nullptr;
}

NSSize sizePixels(NSImage* image)
{
    std::shared_ptr<NSBitmapImageRep> bitmap = firstBitmapImageRep(image);
    // The image is tested again because a null image also ends up with a null bitmap, and it has
    // no TIFF data to ask for.
    if (bitmap == nullptr && image != nullptr) {
        // A drawn picture (PDF and the like) gets pixels once, through its TIFF form.
        bitmap = NSBitmapImageRep::imageRepWithData(image->TIFFRepresentation());
        if (bitmap != nullptr)
            image->addRepresentation(bitmap);
    }
    const bool firstBitmapImageRep = bitmap != nullptr;
    if (!CoreVerify(firstBitmapImageRep))
        return NSMakeSize(0, 0);
    return sizePixels(bitmap.get());
}

void dumpImageRepresentations(const NSImage* image)
{
    const auto* repArray = image != nullptr ? &image->representations() : nullptr;
    if (!CoreVerify(repArray))
        return;
    for (const std::shared_ptr<NSImageRep>& rep : *repArray) {
        const NSSize size = rep->size();
        CoreMachDebugLogNull("dumpImageRepresentations %f x %f\n", static_cast<double>(size.width),
                             static_cast<double>(size.height));
    }
}

bool import_NSImage_CocoaX()
{
    return true;
}
