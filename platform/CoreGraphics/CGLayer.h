// Layers: offscreen caches with a premultiplied ARGB backing store and a context of their own
// (origin bottom-left, y up), drawn later into other contexts.
#pragma once

#include "CoreGraphics/CGContext.h"

struct CGLayer;
using CGLayerRef = CGLayer*;

// A transparent layer of `size` (rounded up to whole pixels); null for an empty size. The
// reference context may be null. `auxiliaryInfo` is unused.
CGLayerRef CGLayerCreateWithContext(CGContextRef context, CGSize size, const void* auxiliaryInfo);
CGLayerRef CGLayerRetain(CGLayerRef layer);
void CGLayerRelease(CGLayerRef layer);
CGSize CGLayerGetSize(CGLayerRef layer);
CGContextRef CGLayerGetContext(CGLayerRef layer); // owned by the layer; retain to keep it

void CGContextDrawLayerAtPoint(CGContextRef context, CGPoint point, CGLayerRef layer);
void CGContextDrawLayerInRect(CGContextRef context, CGRect rect, CGLayerRef layer);
