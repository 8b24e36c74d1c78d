// Images of the toolkit: an NSImage is a list of representations; an NSBitmapImageRep is a
// picture over a CGImage.
//
// There is no current graphics context in this stand-in: drawing calls take the context they draw
// into. Images and representations are plain objects owned by whoever made them; an image owns
// its representations. Main thread only.
#pragma once

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"

#include <memory>
#include <vector>

using NSRect = CGRect;
using NSSize = CGSize;

class NSImageRep {
public:
    NSImageRep() = default;
    NSImageRep(const NSImageRep&) = delete;
    NSImageRep& operator=(const NSImageRep&) = delete;
    virtual ~NSImageRep() = default;

    // In pixels.
    virtual NSSize size() const = 0;
    // Draws the whole representation into `rect` under the context's transform, upright in user
    // space (its first row at the rect's top edge). False when nothing could be drawn.
    virtual bool drawInRect(CGContextRef context, NSRect rect) const = 0;
};

class NSBitmapImageRep : public NSImageRep {
public:
    // Retains the image (which may be null: the representation then draws nothing).
    explicit NSBitmapImageRep(CGImageRef image);
    ~NSBitmapImageRep() override;

    CGImageRef CGImage() const { return mImage; }
    NSSize size() const override;
    bool drawInRect(CGContextRef context, NSRect rect) const override;

private:
    CGImageRef mImage;
};

class NSImage {
public:
    NSImage() = default;
    // An image of one bitmap representation over `image` (retained).
    explicit NSImage(CGImageRef image);
    NSImage(const NSImage&) = delete;
    NSImage& operator=(const NSImage&) = delete;

    void addRepresentation(std::unique_ptr<NSImageRep> representation);
    const std::vector<std::unique_ptr<NSImageRep>>& representations() const { return mReps; }

    // The representation that best suits a device; with no particular device (null), the first.
    // Null when the image has none.
    NSImageRep* bestRepresentationForDevice(const void* deviceDescription) const;
    // Draws `representation` into `rect` of `context`. False for a null representation or when it
    // cannot draw.
    bool drawRepresentation(NSImageRep* representation, NSRect rect, CGContextRef context) const;

private:
    std::vector<std::unique_ptr<NSImageRep>> mReps;
};
