/*
 * Guards state saves and restores against a null context, draws the first page of a PDF, and
 * shifts a context's origin by half a rectangle's size for the lifetime of an object.
 */
#include "CoreG/CoreGraphicsContext.h"

#include "CoreGraphics/CGPDFDocument.h"
#include "CoreX/CoreMachDebug.h"

namespace CoreGraphics {

void Context::SaveGState()
{
    if (CoreVerify(mContext))
        CGContextSaveGState(mContext);
}

void Context::RestoreGState()
{
    if (CoreVerify(mContext))
        CGContextRestoreGState(mContext);
}

void Context::DrawPDF(CGContextRef context, CFURLRef imageURL, const CGRect& rect,
                      const CGSize& scale)
{
    if (!CoreVerify(imageURL))
        return;
    CGPDFDocumentRef pdfDocument = CGPDFDocumentCreateWithURL(imageURL);
    if (!CoreVerify(pdfDocument))
        return;
    // Pages count from 1. The page belongs to the document, so it is not released here.
    CGPDFPageRef pageOne = CGPDFDocumentGetPage(pdfDocument, 1);
    if (CoreVerify(pageOne)) {
        const CGAffineTransform fit =
            CGPDFPageGetDrawingTransform(pageOne, kCGPDFMediaBox, rect, 0, true);
        CGContextSaveGState(context);
        // Concatenated first, so it acts last: a point fitted to x = 10 lands at 20 under a scale
        // of 2.
        CGContextConcatCTM(context, CGAffineTransformMakeScale(scale.width, scale.height));
        CGContextConcatCTM(context, fit);
        CGContextDrawPDFPage(context, pageOne);
        CGContextRestoreGState(context);
    }
    CGPDFDocumentRelease(pdfDocument);
}

ContextCentered::ContextCentered(const CGRect& rect, CGContextRef context)
    : Context(CGContextRetain(context)), mRect(rect)
{
    if (!CoreVerify(mContext))
        return;
    CGContextSaveGState(mContext);
    // A 100 x 50 rectangle at (0, 0) becomes one at (-50, -25) while the origin moves by (50, 25),
    // so it still covers the same area.
    mOffset = CoreGeometry::point_2D(-rect.size.width / 2, -rect.size.height / 2);
    mRect.origin.x += mOffset.x;
    mRect.origin.y += mOffset.y;
    CGContextTranslateCTM(mContext, rect.size.width / 2, rect.size.height / 2);
}

ContextCentered::~ContextCentered()
{
    if (mContext) {
        // Undoes the constructor's save, so saves made in between must be balanced by then.
        CGContextRestoreGState(mContext);
        CGContextRelease(mContext);
    }
}

void ContextCentered::MoveOriginToQuadrant(int quadrant)
{
    const float w = mRect.size.width / 2, h = mRect.size.height / 2;
    float dx = 0, dy = 0;
    switch (quadrant) {
    case 0:
        dx = -w;
        dy = -h;
        break;
    case 1:
        dx = w;
        dy = h;
        break;
    case 2:
        dx = -w;
        dy = h;
        break;
    case 3:
        dx = w;
        dy = -h;
        break;
    default:
        return;
    }
    // Shifts add up over calls: 0 undoes 1, and 2 undoes 3.
    CGContextTranslateCTM(mContext, dx, dy);
    mRect.origin.x += dx;
    mRect.origin.y += dy;
}

} // namespace CoreGraphics
