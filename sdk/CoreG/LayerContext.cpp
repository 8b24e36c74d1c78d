/*
 * Owns an offscreen CGLayer together with a retained reference to that layer's context. Construct
 * replaces whatever was held, callers draw into the layer's context, and Draw places the result in
 * another context. Size queries ask the layer itself rather than the remembered size.
 */
#include "CoreG/LayerContext.h"

#include "CoreX/CoreMachDebug.h"

namespace CoreGraphics {

bool LayerContext::Construct(const CGSize& size, CGContextRef referenceContext)
{
    // A second construction must not leak the layer already held.
    Destruct();
    CoreMachDebugLogNull(
        "CoreGraphics::LayerContext::Construct inSize(%1.f,%1.f) inContext:%08lx\n",
        double(size.width), double(size.height),
        static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(referenceContext)));
    mLayer = CGLayerCreateWithContext(referenceContext, size, nullptr);
    if (!mLayer)
        return false;
    mConstructSize = size;
    // CGLayerGetContext returns a borrowed reference, so it is retained to balance the release in
    // Destruct.
    mContext = CGContextRetain(CGLayerGetContext(mLayer));
    // The layer stays held on this path, but IsConstructed is false without a context, and the
    // next Destruct releases it.
    if (!mContext)
        return false;
    const CGSize made = CGDimensions();
    // A size mismatch is only reported; construction still succeeds.
    CoreVerify(mConstructSize.width == made.width && mConstructSize.height == made.height);
    return true;
}

void LayerContext::Destruct()
{
    // Both release functions accept null, so this may run on an empty or half-built object, or
    // twice.
    CGContextRelease(mContext);
    mContext = nullptr;
    CGLayerRelease(mLayer);
    mLayer = nullptr;
    mConstructSize = CGSizeMake(0, 0);
}

CGSize LayerContext::CGDimensions() const
{
    return mLayer ? CGLayerGetSize(mLayer) : CGSizeMake(0, 0);
}

CGRect LayerContext::CGBoundingRect() const
{
    const CGSize size = CGDimensions();
    return CGRectMake(0, 0, size.width, size.height);
}

bool LayerContext::IsConstructedAtLeastSize(const CGSize& size) const
{
    // Without this check a request for size (0, 0) would pass on an empty object.
    if (!IsConstructed())
        return false;
    const CGSize have = CGDimensions();
    return have.width >= size.width && have.height >= size.height;
}

bool LayerContext::IsConstructedExactSize(const CGSize& size) const
{
    const CGSize have = CGDimensions();
    const bool exact = IsConstructed() && have.width == size.width && have.height == size.height;
    if (!exact)
        CoreMachDebugLogNull("CoreGraphics::LayerContext::CGDimensions(%1.2f,%1.2f)\n",
                             double(have.width), double(have.height));
    return exact;
}

void LayerContext::ClearTransparent()
{
    if (mContext)
        CGContextClearRect(mContext, CGBoundingRect());
}

void LayerContext::Draw(CGContextRef context, const CGPoint& point) const
{
    if (mLayer)
        CGContextDrawLayerAtPoint(context, point, mLayer);
}

} // namespace CoreGraphics
