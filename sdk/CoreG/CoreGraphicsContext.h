// Small holders over drawing contexts: a held context, a scoped move of the origin to the
// middle of a rectangle, and the drawing of page 1 of a PDF file fitted into a rectangle.
#pragma once

#include "CoreG/CoreGeometry.h"
#include "CoreGraphics/CGContext.h"
#include "CoreFoundation/CFURL.h"

namespace CoreGraphics {

class Context {
public:
    Context() = default;
    explicit Context(CGContextRef context) : mContext(context) {}

    CGContextRef GetCGContext() const { return mContext; }

    // Save or restore the held context's state; without a context, a verify report.
    void SaveGState();
    void RestoreGState();

    // Draws page 1 of the PDF at `imageURL` fitted into `rect` (centred, aspect kept, never
    // enlarged), then scaled by `scale` about the context's origin. A missing URL, document or
    // page is reported and nothing is drawn.
    static void DrawPDF(CGContextRef context, CFURLRef imageURL, const CGRect& rect,
                        const CGSize& scale);

protected:
    CGContextRef mContext = nullptr; // held, not owned (owners say so)
};

// For its lifetime, moves the context's origin to the middle of `rect` inside a saved state.
// The stored rect is then centred on the new origin (for a rect at (0, 0)).
class ContextCentered : public Context {
public:
    ContextCentered(const CGRect& rect, CGContextRef context);
    ContextCentered(const ContextCentered&) = delete;
    ContextCentered& operator=(const ContextCentered&) = delete;
    virtual ~ContextCentered();

    // Translates the context by half the stored size toward a corner (0: -w/2, -h/2; 1: +w/2,
    // +h/2; 2: -w/2, +h/2; 3: +w/2, -h/2) and moves the stored rect's origin with it. Other
    // quadrants do nothing.
    void MoveOriginToQuadrant(int quadrant);

    const CoreGeometry::point_2D& Offset() const { return mOffset; }
    const CoreGeometry::rect_2D& Rect() const { return mRect; }

private:
    CoreGeometry::point_2D mOffset;
    CoreGeometry::rect_2D mRect;
};

} // namespace CoreGraphics
