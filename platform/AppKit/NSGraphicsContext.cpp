#include "AppKit/NSGraphicsContext.h"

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
