/*
 * Takes a picture of a view by reading its bounds while drawing focus is locked on it, and can
 * save that picture under a numbered name. The saving functions build on the plain grab and return
 * its bitmap.
 */
#include "CocoaX/NSView_GrabImageFile.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSBitmapImageRep_QuickSaveFile.h"
#include "CoreX/CoreMachDebug.h"

std::shared_ptr<NSBitmapImageRep> newBitmapGrabViewContents(NSView* self)
{
    if (!CoreVerifyNil(self))
        return nullptr;
    const NSRect viewBounds = self->bounds();
    // Returns without a report, since a view that cannot draw is an expected case. No focus was
    // taken here, so there is none to release.
    if (!self->lockFocusIfCanDraw())
        return nullptr;
    auto bitmapImageRep = std::make_shared<NSBitmapImageRep>();
    const bool grabbed = bitmapImageRep->initWithFocusedViewRect(viewBounds);
    // Released before the result is checked, so a failed grab gives up the focus too.
    self->unlockFocus();
    if (!CocoaXVerifyText(grabbed, " code : bitmapImageRep = [[NSBitmapImageRep alloc] "
                                   "initWithFocusedViewRect:viewBounds]"))
        return nullptr;
    return bitmapImageRep;
}

std::shared_ptr<NSBitmapImageRep> grabViewToNextNumberedFileName(NSView* self,
                                                                 const char* inNameFormatString)
{
    std::shared_ptr<NSBitmapImageRep> bitmapOfViewContents = newBitmapGrabViewContents(self);
    if (!CoreVerify(bitmapOfViewContents))
        return nullptr;
    // A failed save is only reported; the caller still gets the bitmap.
    CocoaXVerifyText(
        saveToNextNumberedFileName(bitmapOfViewContents.get(), inNameFormatString),
        " code : [bitmapOfViewContents saveToNextNumberedFileName:inNameFormatString]");
    return bitmapOfViewContents;
}

std::shared_ptr<NSBitmapImageRep> grabViewToNextNumberedFileName(NSView* self)
{
    return grabViewToNextNumberedFileName(self, "New Picture %04d.jpg");
}

bool NSViewGrabImageFile::setGrabFolderSubDirectory(const QString&)
{
    return false;
}

bool NSViewGrabImageFile::setGrabFileNameFormat(const QString&)
{
    return false;
}

bool import_NSView_GrabImageFile()
{
    return true;
}
