// Affine transforms of the drawing layer.
//
// A transform maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty). Combining follows the drawing
// layer's convention: CGAffineTransformConcat(t1, t2) applies t1 first, then t2; the
// Translate/Scale/Rotate forms apply their new step first and the given transform after it
// (as a drawing context prepends to its current transform). Angles are in radians; a positive
// angle turns from the x axis towards the y axis (counter-clockwise with y upward). Pure C++.
#pragma once

#include "CoreGraphics/CGGeometry.h"

struct CGAffineTransform {
    CGFloat a, b, c, d;
    CGFloat tx, ty;
};

inline constexpr CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx,
                                        CGFloat ty);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);

bool CGAffineTransformIsIdentity(CGAffineTransform t);
bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2);

CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);

// The inverse; a transform that cannot be inverted (zero determinant) is returned unchanged.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t);
// A size is a vector: the translation does not apply.
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t);
// The bounding box of the four transformed corners; the null rectangle stays null.
CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t);
