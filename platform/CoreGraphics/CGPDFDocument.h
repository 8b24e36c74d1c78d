// PDF documents and their pages, drawn through the PDF library's QPainter back end (vector
// drawing) where it can, else as a picture rendered at the device's resolution.
#pragma once

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGDataProvider.h"

struct CGPDFDocument;
struct CGPDFPage;
using CGPDFDocumentRef = CGPDFDocument*;
using CGPDFPageRef = CGPDFPage*;

enum CGPDFBox {
    kCGPDFMediaBox = 0,
    kCGPDFCropBox = 1,
    kCGPDFBleedBox = 2,
    kCGPDFTrimBox = 3,
    kCGPDFArtBox = 4,
};

// Null when the bytes are not a readable PDF (or it is locked).
CGPDFDocumentRef CGPDFDocumentCreateWithProvider(CGDataProviderRef provider);
// The same over a file URL; null for a null URL or an unreadable file.
CGPDFDocumentRef CGPDFDocumentCreateWithURL(CFURLRef url);
CGPDFDocumentRef CGPDFDocumentRetain(CGPDFDocumentRef document);
void CGPDFDocumentRelease(CGPDFDocumentRef document);
std::size_t CGPDFDocumentGetNumberOfPages(CGPDFDocumentRef document);
// Page numbers start at 1; null outside 1..count. The page belongs to the document.
CGPDFPageRef CGPDFDocumentGetPage(CGPDFDocumentRef document, std::size_t pageNumber);

// The box in PDF units (points), origin at the page's bottom-left. Every box is the media box.
CGRect CGPDFPageGetBoxRect(CGPDFPageRef page, CGPDFBox box);
// The transform that maps the box into `rect`: centred, scaled down to fit when the box is
// larger (uniformly when `preserveAspectRatio`), never enlarged; `rotate` turns it by a
// multiple of 90 degrees (clockwise, as the platform does).
CGAffineTransform CGPDFPageGetDrawingTransform(CGPDFPageRef page, CGPDFBox box, CGRect rect,
                                               int rotate, bool preserveAspectRatio);
// Draws the page in PDF units under the context's CTM, clipped to its media box.
void CGContextDrawPDFPage(CGContextRef context, CGPDFPageRef page);
