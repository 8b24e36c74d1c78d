// The current context: retained and borrowed contexts, scopes that put the previous one back,
// saved states, and a borrowed context destroyed while current.
#include "AppKit/NSGraphicsContext.h"

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColorSpace.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CGContextRef MakePort()
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef port =
        CGBitmapContextCreate(nullptr, 4, 4, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    return port;
}

} // namespace

TEST(NSGraphicsContext, ScopesAndSavesPutThePreviousContextBack)
{
    CGContextRef port = MakePort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);
    EXPECT_EQ(NSGraphicsContext::graphicsContextWithGraphicsPort(nullptr, false), nullptr);
    {
        // A shared context is retained while current, even when its maker lets go.
        std::weak_ptr<NSGraphicsContext> weak;
        auto shared = NSGraphicsContext::graphicsContextWithGraphicsPort(port, false);
        weak = shared;
        NSGraphicsContextScope outer(std::move(shared));
        EXPECT_FALSE(weak.expired());
        EXPECT_EQ(NSGraphicsContext::currentGraphicsPort(), port);
        {
            NSGraphicsContext borrowed(port, false);
            NSGraphicsContextScope inner(&borrowed);
            EXPECT_EQ(NSGraphicsContext::currentContext(), &borrowed);
            NSGraphicsContext::saveGraphicsState();
            EXPECT_EQ(CGContextGetGStateDepth(port), 1);
            NSGraphicsContextScope none(nullptr);
            EXPECT_EQ(NSCurrentCGContext(), nullptr);
            NSRectFill(NSMakeRect(0, 0, 1, 1)); // nothing to draw into: no effect, no crash
        }
        // The inner scopes are gone: the shared one is current again. The save made inside them
        // is still open.
        EXPECT_EQ(NSGraphicsContext::currentContext(), weak.lock().get());
        NSGraphicsContext::restoreGraphicsState();
        // The save held the borrowed context, which is gone: restoring it leaves none current.
        EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);
        NSGraphicsContext::restoreGraphicsState(); // unbalanced: ignored
    }
    EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);

    // A borrowed context destroyed while current is no longer reached.
    {
        auto* borrowed = new NSGraphicsContext(port, false);
        NSGraphicsContext::setCurrentContext(borrowed);
        delete borrowed;
        EXPECT_EQ(NSGraphicsContext::currentContext(), nullptr);
    }
    CGContextRelease(port);
}
