#include "AppKit/NSGraphicsContext.h"

#include <algorithm>
#include <vector>

namespace {

thread_local NSGraphicsContext* sCurrent = nullptr;
thread_local std::vector<NSGraphicsContext*> sSaved;

} // namespace

NSGraphicsContext::NSGraphicsContext(CGContextRef port, bool flipped)
    : mPort(CGContextRetain(port)), mFlipped(flipped)
{
}

NSGraphicsContext::~NSGraphicsContext()
{
    // A context destroyed while current or saved must not be reached through them afterwards.
    if (sCurrent == this)
        sCurrent = nullptr;
    for (NSGraphicsContext*& saved : sSaved)
        if (saved == this)
            saved = nullptr;
    CGContextRelease(mPort);
}

std::shared_ptr<NSGraphicsContext>
NSGraphicsContext::graphicsContextWithGraphicsPort(CGContextRef port, bool flipped)
{
    return std::make_shared<NSGraphicsContext>(port, flipped);
}

NSGraphicsContext* NSGraphicsContext::currentContext()
{
    return sCurrent;
}

void NSGraphicsContext::setCurrentContext(NSGraphicsContext* context)
{
    sCurrent = context;
}

void NSGraphicsContext::saveGraphicsState()
{
    sSaved.push_back(sCurrent);
    if (sCurrent != nullptr)
        CGContextSaveGState(sCurrent->mPort);
}

void NSGraphicsContext::restoreGraphicsState()
{
    if (sSaved.empty())
        return;
    sCurrent = sSaved.back();
    sSaved.pop_back();
    if (sCurrent != nullptr)
        CGContextRestoreGState(sCurrent->mPort);
}

CGContextRef NSCurrentCGContext()
{
    return sCurrent != nullptr ? sCurrent->graphicsPort() : nullptr;
}

NSGraphicsContextScope::NSGraphicsContextScope(NSGraphicsContext* context) : mPrevious(sCurrent)
{
    sCurrent = context;
}

NSGraphicsContextScope::~NSGraphicsContextScope()
{
    sCurrent = mPrevious;
}

void NSRectFill(NSRect rect)
{
    CGContextFillRect(NSCurrentCGContext(), rect);
}

void NSRectFillList(const NSRect* rects, NSInteger count)
{
    if (rects == nullptr || count <= 0)
        return;
    CGContextFillRects(NSCurrentCGContext(), rects, std::size_t(count));
}

void NSFrameRect(NSRect rect)
{
    NSFrameRectWithWidth(rect, 1);
}

void NSFrameRectWithWidth(NSRect rect, CGFloat width)
{
    CGContextRef port = NSCurrentCGContext();
    if (port == nullptr || width <= 0)
        return;
    const CGRect r = CGRectStandardize(rect);
    const CGFloat w = std::min(width, r.size.width / 2);
    const CGFloat h = std::min(width, r.size.height / 2);
    // Bottom and top full width, left and right between them, so no pixel is filled twice.
    const CGRect edges[4] = {
        {{r.origin.x, r.origin.y}, {r.size.width, h}},
        {{r.origin.x, r.origin.y + r.size.height - h}, {r.size.width, h}},
        {{r.origin.x, r.origin.y + h}, {w, r.size.height - 2 * h}},
        {{r.origin.x + r.size.width - w, r.origin.y + h}, {w, r.size.height - 2 * h}},
    };
    CGContextFillRects(port, edges, 4);
}
