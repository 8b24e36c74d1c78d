// A picture as a list of representations (bitmaps and drawn kinds) and a size in points.
// Reference counted like every Objective-C object: made by std::make_shared, retained by holding
// a std::shared_ptr; it retains its representations. Main thread only.
//
// Drawing (drawInRect:fromRect:..., drawAtPoint:..., compositeToPoint:...) goes to the current
// graphics context (AppKit/NSGraphicsContext.h) and does nothing without one. Source rectangles
// are in the image's own points, y upward from its bottom-left; an empty source rectangle means
// the whole image. The operation is one of AppKit/NSGraphics.h; the fraction (0..1) scales the
// picture's alpha. An image draws its first representation.
#pragma once

#include "AppKit/NSData.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSImageRep.h"
#include "CoreGraphics/CGImage.h"

#include <QString>

#include <memory>
#include <vector>

class NSImage {
public:
    NSImage();
    // initWithSize: an image of that size without representations; lockFocus gives it one.
    explicit NSImage(NSSize size);
    // An image of one bitmap representation holding a copy of the image's pixels (none for a
    // null image).
    explicit NSImage(CGImageRef image);
    NSImage(const NSImage&) = delete;
    NSImage& operator=(const NSImage&) = delete;
    ~NSImage();

    // An image of the picture in `data` (one bitmap representation, or a PDF representation
    // for PDF data); null when it is not one.
    static std::shared_ptr<NSImage> imageWithData(const NSData& data);
    // The picture in the file; null when it cannot be read or is not a picture.
    static std::shared_ptr<NSImage> imageWithContentsOfFile(const QString& path);

    // The application's picture of that name: the resource file <name>.png, .jpg, .jpeg, .tiff,
    // .tif, .gif or .pdf (tried in that order; a name that already ends in one of them is looked
    // up as it is) in the bundle's resources, with a <name>@2x.png beside it added as a second,
    // finer representation of the same size in points. Made once and kept: every call with the
    // name answers the same image. Null (not logged) for a name without a picture, and for names
    // that would leave the resources folder.
    static std::shared_ptr<NSImage> imageNamed(const QString& name);
    // The name imageNamed found the image under; "" for other images.
    const QString& name() const { return mName; }

    // The size set with setSize, else that of the first representation, else (0, 0).
    NSSize size() const;
    void setSize(NSSize size);

    const std::vector<std::shared_ptr<NSImageRep>>& representations() const { return mReps; }
    // Adds a representation at the end; a null one or one already held is ignored.
    void addRepresentation(std::shared_ptr<NSImageRep> rep);
    void removeRepresentation(const NSImageRep* rep);

    // The representation that best suits a device; with no particular device (null), the first.
    // Null when the image has none.
    NSImageRep* bestRepresentationForDevice(const void* deviceDescription) const;
    // Draws `representation` into `rect` of `context`. False for a null representation or when it
    // cannot draw.
    bool drawRepresentation(NSImageRep* representation, NSRect rect, CGContextRef context) const;

    // Makes a y-up bitmap context of the image's size (in whole points, rounded up) the current
    // graphics context, holding the image's picture so far, so that drawing adds to it.
    // unlockFocus makes the result the image's only representation (an alpha-first 32-bit
    // bitmap) and puts the previous current context back. Calls must pair up on one image; a
    // second lockFocus before unlockFocus, or a size of 0 or less (or too large to hold), is
    // refused (logged), and its unlockFocus then does nothing.
    void lockFocus();
    void unlockFocus();
    bool isFocused() const { return mFocus != nullptr; }

    // Draws the part `fromRect` of the image into `rect` of the current context, scaled to fill it.
    void drawInRect(NSRect rect, NSRect fromRect, NSCompositingOperation operation,
                    CGFloat fraction) const;
    // The same into a rect of the source's size whose bottom-left is `point`.
    void drawAtPoint(NSPoint point, NSRect fromRect, NSCompositingOperation operation,
                     CGFloat fraction) const;
    // The whole image, or the part `fromRect`, at its size with its bottom-left at `point` (in
    // user space), upright and unscaled whatever the context's transform scales or turns.
    void compositeToPoint(NSPoint point, NSCompositingOperation operation, CGFloat fraction) const;
    void compositeToPoint(NSPoint point, NSRect fromRect, NSCompositingOperation operation,
                          CGFloat fraction) const;

    // The first representation as a TIFF file: a bitmap's own pixels, a drawn kind drawn at its
    // pixel size (its size in points when it gives none). Empty when there is nothing to encode.
    NSData TIFFRepresentation() const;

private:
    struct Focus;
    enum class Placement { UserSpace, Unscaled };
    void Draw(NSRect rect, NSRect fromRect, NSCompositingOperation operation, CGFloat fraction,
              Placement placement) const;

    std::vector<std::shared_ptr<NSImageRep>> mReps;
    QString mName;
    std::unique_ptr<Focus> mFocus;
    // lockFocus calls refused, whose unlockFocus calls are to be ignored.
    int mRefusedLocks = 0;
    NSSize mSize{0, 0};
    bool mSizeSet = false;
};
