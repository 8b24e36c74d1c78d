// A picture as a list of representations (bitmaps and drawn kinds) and a size in points.
// Reference counted like every Objective-C object: made by std::make_shared, retained by holding
// a std::shared_ptr; it retains its representations. Main thread only.
#pragma once

#include "AppKit/NSData.h"
#include "AppKit/NSImageRep.h"
#include "CoreGraphics/CGImage.h"

#include <memory>
#include <vector>

class NSImage {
public:
    NSImage() = default;
    // An image of one bitmap representation holding a copy of the image's pixels (none for a
    // null image).
    explicit NSImage(CGImageRef image);
    NSImage(const NSImage&) = delete;
    NSImage& operator=(const NSImage&) = delete;
    ~NSImage();

    // An image of the picture in `data` (one bitmap representation); null when it is not one.
    static std::shared_ptr<NSImage> imageWithData(const NSData& data);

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

    // The first representation as a TIFF file: a bitmap's own pixels, a drawn kind drawn at its
    // pixel size (its size in points when it gives none). Empty when there is nothing to encode.
    NSData TIFFRepresentation() const;

private:
    std::vector<std::shared_ptr<NSImageRep>> mReps;
    NSSize mSize{0, 0};
    bool mSizeSet = false;
};
