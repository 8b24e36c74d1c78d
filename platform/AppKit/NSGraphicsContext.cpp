/*
 * Keeps one current drawing context and a stack of saved ones for each thread, and fills
 * rectangles through the current context's port. Switches, restores and scopes all go through one
 * swap, so a shared context is held while it is current or saved, and a borrowed one is a bare
 * pointer that its destructor clears. Saving also saves the port's graphics state, so saves and
 * restores must pair up. Scopes remember the previous context in themselves, apart from the stack,
 * and must end in reverse order of their making.
 */
#include "AppKit/NSGraphicsContext.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A current (or saved) context: the pointer, and the reference that keeps it alive when it was
// made current as a shared one.
struct Current {
    NSGraphicsContext* context = nullptr;
    // Empty for a borrowed context, whose owner keeps it alive.
    std::shared_ptr<NSGraphicsContext> held;
};

thread_local Current sCurrent;
thread_local std::vector<Current> sSaved;

// Makes `next` current; the old one is released after the switch, so its destructor already
// sees the new state.
void MakeCurrent(Current next)
{
    std::swap(sCurrent, next);
}

} // namespace

NSGraphicsContext::NSGraphicsContext(CGContextRef port, bool flipped)
    : mPort(CGContextRetain(port)), mFlipped(flipped)
{
}

NSGraphicsContext::~NSGraphicsContext()
{
    // A borrowed context destroyed while current or saved must not be reached through them.
    if (sCurrent.context == this)
        sCurrent.context = nullptr;
    // The entry stays on the stack with a null context, so later restores still match their saves.
    // The state is per thread, so this reaches the entries of the destroying thread.
    for (Current& saved : sSaved)
        if (saved.context == this)
            saved.context = nullptr;
    CGContextRelease(mPort);
}

std::shared_ptr<NSGraphicsContext>
NSGraphicsContext::graphicsContextWithGraphicsPort(CGContextRef port, bool flipped)
{
    if (port == nullptr)
        return nullptr;
    return std::make_shared<NSGraphicsContext>(port, flipped);
}

NSGraphicsContext* NSGraphicsContext::currentContext()
{
    return sCurrent.context;
}

void NSGraphicsContext::setCurrentContext(std::shared_ptr<NSGraphicsContext> context)
{
    // Read before the move, which leaves `context` empty.
    NSGraphicsContext* raw = context.get();
    MakeCurrent(Current{raw, std::move(context)});
}

void NSGraphicsContext::setCurrentContext(NSGraphicsContext* context)
{
    MakeCurrent(Current{context, nullptr});
}

void NSGraphicsContext::setCurrentContext(std::nullptr_t)
{
    MakeCurrent(Current{});
}

void NSGraphicsContext::saveGraphicsState()
{
    // Pushed even when no context is current, so that the matching restore brings back "none". The
    // copy takes a further reference to a shared context.
    sSaved.push_back(sCurrent);
    if (sCurrent.context != nullptr)
        CGContextSaveGState(sCurrent.context->mPort);
}

void NSGraphicsContext::restoreGraphicsState()
{
    if (sSaved.empty())
        return;
    Current saved = std::move(sSaved.back());
    sSaved.pop_back();
    // The saved context becomes current first, so the state is restored on the port it was saved
    // on. Save with A, make B current, restore: A's port is restored and B's is left as it is.
    MakeCurrent(std::move(saved));
    if (sCurrent.context != nullptr)
        CGContextRestoreGState(sCurrent.context->mPort);
}

CGContextRef NSGraphicsContext::currentGraphicsPort()
{
    return sCurrent.context != nullptr ? sCurrent.context->graphicsPort() : nullptr;
}

CGContextRef NSCurrentCGContext()
{
    return NSGraphicsContext::currentGraphicsPort();
}

NSGraphicsContextScope::NSGraphicsContextScope(std::shared_ptr<NSGraphicsContext> context)
    : mPrevious(sCurrent.context), mPreviousHeld(sCurrent.held)
{
    NSGraphicsContext::setCurrentContext(std::move(context));
}

NSGraphicsContextScope::NSGraphicsContextScope(NSGraphicsContext* context)
    : mPrevious(sCurrent.context), mPreviousHeld(sCurrent.held)
{
    NSGraphicsContext::setCurrentContext(context);
}

NSGraphicsContextScope::NSGraphicsContextScope(std::nullptr_t)
    : mPrevious(sCurrent.context), mPreviousHeld(sCurrent.held)
{
    NSGraphicsContext::setCurrentContext(nullptr);
}

NSGraphicsContextScope::~NSGraphicsContextScope()
{
    MakeCurrent(Current{mPrevious, std::move(mPreviousHeld)});
}

void NSRectFill(NSRect rect)
{
    CGContextFillRect(NSCurrentCGContext(), rect);
}

void NSRectFillList(const NSRect* rects, NSInteger count)
{
    if (rects == nullptr || count <= 0)
        return;
    // The guard above also keeps a negative count from becoming a huge size here.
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
    // At most half of each side, so opposite edges meet but never overlap. A 10 x 4 rect with
    // width 3 gives w = 3 and h = 2: bottom and top fill it and the side strips have height 0.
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
