// Layers: an offscreen premultiplied ARGB bitmap context, drawn upright into other contexts.
#include "CoreGraphics/CGInternal.h"
#include "CoreGraphics/CGLayer.h"

#include <cmath>

using namespace CGDetail;

// Pairs a bitmap context with the size asked for, so that what is drawn once into the context can
// be painted into others. Creation yields both or null, and the destructor gives up the layer's
// reference to the context. Drawing reads the context's pixels in place and takes its scale from
// the stored size.
struct CGLayer : CGDetail::RefCounted {
    CGSize size{};
    CGContextRef context = nullptr;
    ~CGLayer() { CGContextRelease(context); }
};

CGLayerRef CGLayerCreateWithContext(CGContextRef, CGSize size, const void*)
{
    // Negated comparisons refuse a NaN side too, since NaN > 0 is false.
    if (!(size.width > 0) || !(size.height > 0) || size.width > 32767 || size.height > 32767)
        return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, std::size_t(std::ceil(size.width)),
                                                 std::size_t(std::ceil(size.height)), 8, 0, space,
                                                 kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    if (!context)
        return nullptr;
    auto* layer = new CGLayer;
    layer->size = size;
    // Takes over the reference from creation without a retain; the destructor's release balances
    // it.
    layer->context = context;
    return layer;
}

CGLayerRef CGLayerRetain(CGLayerRef layer)
{
    return Retain(layer);
}

void CGLayerRelease(CGLayerRef layer)
{
    Release(layer);
}

CGSize CGLayerGetSize(CGLayerRef layer)
{
    return layer ? layer->size : CGSizeMake(0, 0);
}

CGContextRef CGLayerGetContext(CGLayerRef layer)
{
    return layer ? layer->context : nullptr;
}

void CGContextDrawLayerInRect(CGContextRef context, CGRect rect, CGLayerRef layer)
{
    if (!context || !layer)
        return;
    const QImage& picture = layer->context->target;
    // The backing store is whole pixels; the layer's own size may be fractional.
    const qreal sx = rect.size.width / layer->size.width;
    const qreal sy = rect.size.height / layer->size.height;
    // A layer 10.5 wide has 11 pixels: in a rect 21 wide the scale is 2 and the image spans 22,
    // overhanging by 1 rather than squeezing its content.
    const CGRect whole = CGRectMake(rect.origin.x, rect.origin.y, CGFloat(picture.width() * sx),
                                    CGFloat(picture.height() * sy));
    // Drawn at the layer's resolution: smoothing only matters when the transform resamples.
    DrawImageInRect(*context, whole, picture, false,
                    context->state.interpolation != kCGInterpolationNone, "layer");
}

void CGContextDrawLayerAtPoint(CGContextRef context, CGPoint point, CGLayerRef layer)
{
    // Needed before the size is read below; a null context is caught by the call.
    if (!layer)
        return;
    CGContextDrawLayerInRect(
        context, CGRectMake(point.x, point.y, layer->size.width, layer->size.height), layer);
}
