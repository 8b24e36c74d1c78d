// A picture drawn from the first page of a PDF document, at any size without loss. Its size in
// points is the page's media box; it has no pixels of its own (pixelsWide/High are 0).
// Main thread only.
#pragma once

#include "AppKit/NSData.h"
#include "AppKit/NSImageRep.h"
#include "CoreGraphics/CGPDFDocument.h"

#include <memory>

class NSPDFImageRep : public NSImageRep {
public:
    // Takes its own reference to the document.
    explicit NSPDFImageRep(CGPDFDocumentRef document);
    ~NSPDFImageRep() override;

    // Null when the data is not a PDF document with at least one page of non-zero size.
    static std::shared_ptr<NSPDFImageRep> imageRepWithData(const NSData& data);

    // The media box of the first page, in points.
    NSRect bounds() const { return mBounds; }

    // The page scaled to fill `rect`.
    bool drawInRect(CGContextRef context, NSRect rect) const override;

private:
    CGPDFDocumentRef mDocument = nullptr;
    NSRect mBounds{};
};
