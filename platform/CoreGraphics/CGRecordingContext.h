// A context for tests of drawing code: it paints into a premultiplied ARGB picture of its own,
// like a bitmap context, and also records every state change and painting operation, so that a
// test can check what was drawn, with which colours and transform, and that saves and restores
// balance.
#pragma once

#include "CoreGraphics/CGContext.h"

#include <string>
#include <vector>

struct CGRecordedOperation {
    // "save", "restore", "fill", "eofill", "stroke", "clear", "image", "layer", "pdf", "clip",
    // "cliptomask".
    std::string kind;
    CGRect deviceBounds; // bounds of what was painted, in bottom-up device pixels
    CGFloat fill[4];     // fill colour (r, g, b, a) in force
    CGFloat stroke[4];   // stroke colour in force
    CGFloat alpha;       // global alpha in force
    CGFloat lineWidth;   // in user space
    CGLineCap lineCap;
    CGLineJoin lineJoin;
    CGAffineTransform ctm; // CTM in force
    int stateDepth;        // saved states after the operation
    int pathElements;      // elements of the painted path (0 for non-path operations)
};

CGContextRef CGRecordingContextCreate(std::size_t width, std::size_t height);
// Null for a context that is not a recording context.
const std::vector<CGRecordedOperation>* CGRecordingContextGetOperations(CGContextRef context);
void CGRecordingContextClearOperations(CGContextRef context);
