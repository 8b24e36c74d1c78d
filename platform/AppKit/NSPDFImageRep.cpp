/*
 * Holds a reference to a PDF document and draws its first page scaled into a rectangle. The media
 * box read at construction gives both the picture's size and the scale used for drawing.
 */
#include "AppKit/NSPDFImageRep.h"

#include "CoreGraphics/CGDataProvider.h"

NSPDFImageRep::NSPDFImageRep(CGPDFDocumentRef document) : mDocument(CGPDFDocumentRetain(document))
{
    // PDF pages are numbered from 1. Without a page the bounds stay zero, and drawInRect then
    // refuses to draw.
    CGPDFPageRef page = mDocument != nullptr ? CGPDFDocumentGetPage(mDocument, 1) : nullptr;
    if (page != nullptr)
        mBounds = CGPDFPageGetBoxRect(page, kCGPDFMediaBox);
    setSize(mBounds.size);
}

NSPDFImageRep::~NSPDFImageRep()
{
    CGPDFDocumentRelease(mDocument);
}

std::shared_ptr<NSPDFImageRep> NSPDFImageRep::imageRepWithData(const NSData& data)
{
    if (data.length() == 0)
        return nullptr;
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(data.bytes(), data.length());
    CGPDFDocumentRef document = CGPDFDocumentCreateWithProvider(provider);
    CGDataProviderRelease(provider);
    if (document == nullptr)
        return nullptr;
    std::shared_ptr<NSPDFImageRep> rep;
    if (CGPDFDocumentGetNumberOfPages(document) > 0) {
        rep = std::make_shared<NSPDFImageRep>(document);
        // Written as !(x > 0) so that a NaN size is rejected along with zero and negative ones.
        if (!(rep->bounds().size.width > 0) || !(rep->bounds().size.height > 0))
            rep.reset();
    }
    // Drops the reference from creation; the rep, if there is one, retained its own in its
    // constructor.
    CGPDFDocumentRelease(document);
    return rep;
}

bool NSPDFImageRep::drawInRect(CGContextRef context, NSRect rect) const
{
    CGPDFPageRef page = mDocument != nullptr ? CGPDFDocumentGetPage(mDocument, 1) : nullptr;
    if (context == nullptr || page == nullptr || !(mBounds.size.width > 0) ||
        !(mBounds.size.height > 0))
        return false;
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, rect.origin.x, rect.origin.y);
    CGContextScaleCTM(context, rect.size.width / mBounds.size.width,
                      rect.size.height / mBounds.size.height);
    // The transform added last applies to the page first: its corner moves to the origin, then it
    // is scaled, then moved to the rectangle. A 200 by 100 box drawn into 400 by 300 is scaled by
    // 2 and 3, so proportions are not kept.
    CGContextTranslateCTM(context, -mBounds.origin.x, -mBounds.origin.y);
    CGContextDrawPDFPage(context, page);
    CGContextRestoreGState(context);
    return true;
}
