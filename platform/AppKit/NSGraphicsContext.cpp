#include "AppKit/NSGraphicsContext.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct ThreadContexts {
    std::shared_ptr<NSGraphicsContext> current;
    std::vector<std::shared_ptr<NSGraphicsContext>> saved;
};

ThreadContexts& Contexts()
{
    thread_local ThreadContexts contexts;
    return contexts;
}

} // namespace

NSGraphicsContext::NSGraphicsContext(CGContextRef port, bool flipped)
    : mPort(CGContextRetain(port)), mFlipped(flipped)
{
}

NSGraphicsContext::~NSGraphicsContext()
{
    CGContextRelease(mPort);
}

std::shared_ptr<NSGraphicsContext>
NSGraphicsContext::graphicsContextWithGraphicsPort(CGContextRef port, bool flipped)
{
    if (port == nullptr)
        return nullptr;
    return std::shared_ptr<NSGraphicsContext>(new NSGraphicsContext(port, flipped));
}

NSGraphicsContext* NSGraphicsContext::currentContext()
{
    return Contexts().current.get();
}

void NSGraphicsContext::setCurrentContext(std::shared_ptr<NSGraphicsContext> context)
{
    Contexts().current = std::move(context);
}

void NSGraphicsContext::saveGraphicsState()
{
    ThreadContexts& contexts = Contexts();
    contexts.saved.push_back(contexts.current);
    if (contexts.current != nullptr)
        CGContextSaveGState(contexts.current->graphicsPort());
}

void NSGraphicsContext::restoreGraphicsState()
{
    ThreadContexts& contexts = Contexts();
    if (contexts.saved.empty())
        return;
    contexts.current = std::move(contexts.saved.back());
    contexts.saved.pop_back();
    if (contexts.current != nullptr)
        CGContextRestoreGState(contexts.current->graphicsPort());
}

CGContextRef NSGraphicsContext::currentGraphicsPort()
{
    const NSGraphicsContext* context = currentContext();
    return context != nullptr ? context->graphicsPort() : nullptr;
}

NSGraphicsContextScope::NSGraphicsContextScope(std::shared_ptr<NSGraphicsContext> context)
    : mPrevious(Contexts().current)
{
    NSGraphicsContext::setCurrentContext(std::move(context));
}

NSGraphicsContextScope::~NSGraphicsContextScope()
{
    NSGraphicsContext::setCurrentContext(std::move(mPrevious));
}

void NSRectFill(NSRect rect)
{
    CGContextFillRect(NSGraphicsContext::currentGraphicsPort(), rect);
}

void NSRectFillList(const NSRect* rects, NSInteger count)
{
    if (rects == nullptr || count <= 0)
        return;
    CGContextFillRects(NSGraphicsContext::currentGraphicsPort(), rects, std::size_t(count));
}

void NSFrameRect(NSRect rect)
{
    NSFrameRectWithWidth(rect, 1);
}

void NSFrameRectWithWidth(NSRect rect, CGFloat width)
{
    CGContextRef port = NSGraphicsContext::currentGraphicsPort();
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
