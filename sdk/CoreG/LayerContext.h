// A drawing layer used as an offscreen cache: drawn into once, then drawn at a point of other
// contexts as often as needed.
#pragma once

#include "CoreGraphics/CGLayer.h"

namespace CoreGraphics {

class LayerContext {
public:
    LayerContext() = default;
    LayerContext(const LayerContext&) = delete;
    LayerContext& operator=(const LayerContext&) = delete;
    ~LayerContext() { Destruct(); }

    // A transparent layer of `size` made for `referenceContext` (which may be null). A layer
    // already held is destructed first. False when no layer or context could be made.
    bool Construct(const CGSize& size, CGContextRef referenceContext);
    void Destruct();

    bool IsConstructed() const { return mLayer && mContext; }
    CGContextRef GetCGContext() const { return mContext; } // the layer's own context
    CGLayerRef GetCGLayer() const { return mLayer; }

    CGSize CGDimensions() const; // (0, 0) without a layer
    CGRect CGBoundingRect() const;
    bool IsConstructedAtLeastSize(const CGSize& size) const;
    bool IsConstructedExactSize(const CGSize& size) const;

    // Makes the whole layer transparent.
    void ClearTransparent();
    // Draws the layer with its bottom-left corner at `point`; nothing without a layer.
    void Draw(CGContextRef context, const CGPoint& point) const;

private:
    CGContextRef mContext = nullptr; // retained
    CGLayerRef mLayer = nullptr;     // owned
    CGSize mConstructSize{0, 0};
};

} // namespace CoreGraphics
