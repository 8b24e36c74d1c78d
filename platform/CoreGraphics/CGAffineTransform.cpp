/*
 * Computes 2D affine maps as pure functions on values, with no shared state. Concat is the one
 * place where two transforms are multiplied: Translate, Scale and Rotate build a single-step
 * transform and pass it there as the first operand. Points take the full map, sizes only its
 * linear part, and rectangles go through the point version corner by corner.
 */
#include "CoreGraphics/CGAffineTransform.h"

#include <algorithm>
#include <cmath>

// Products are formed in double and stored as float, so that a chain of concatenations rounds
// once per stored transform rather than once per term.

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx,
                                        CGFloat ty)
{
    return CGAffineTransform{a, b, c, d, tx, ty};
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty)
{
    return CGAffineTransform{1, 0, 0, 1, tx, ty};
}

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy)
{
    return CGAffineTransform{sx, 0, 0, sy, 0, 0};
}

CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle)
{
    // A quarter turn is not exact: π/2 as a float gives a cosine near -4e-8, not 0.
    const auto cosine = static_cast<CGFloat>(std::cos(static_cast<double>(angle)));
    const auto sine = static_cast<CGFloat>(std::sin(static_cast<double>(angle)));
    return CGAffineTransform{cosine, sine, -sine, cosine, 0, 0};
}

// Exact comparison without tolerance: rounding residue makes transforms differ, and one holding a
// NaN does not even equal itself.
bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2)
{
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx &&
           t1.ty == t2.ty;
}

bool CGAffineTransformIsIdentity(CGAffineTransform t)
{
    return CGAffineTransformEqualToTransform(t, CGAffineTransformIdentity);
}

CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2)
{
    // Order matters: scaling by 2 and then moving by 10 gives tx = 0 * 1 + 10 = 10, while the
    // reverse gives 10 * 2 + 0 = 20.
    const double a1 = t1.a, b1 = t1.b, c1 = t1.c, d1 = t1.d, x1 = t1.tx, y1 = t1.ty;
    const double a2 = t2.a, b2 = t2.b, c2 = t2.c, d2 = t2.d, x2 = t2.tx, y2 = t2.ty;
    return CGAffineTransform{
        static_cast<CGFloat>(a1 * a2 + b1 * c2),      static_cast<CGFloat>(a1 * b2 + b1 * d2),
        static_cast<CGFloat>(c1 * a2 + d1 * c2),      static_cast<CGFloat>(c1 * b2 + d1 * d2),
        static_cast<CGFloat>(x1 * a2 + y1 * c2 + x2), static_cast<CGFloat>(x1 * b2 + y1 * d2 + y2)};
}

CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty)
{
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy)
{
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle)
{
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t)
{
    const double a = t.a, b = t.b, c = t.c, d = t.d, x = t.tx, y = t.ty;
    const double determinant = a * d - b * c;
    // Only an exact zero counts as singular, so a tiny determinant is still divided by. The finite
    // test catches infinite or NaN entries among a to d; tx and ty are not checked.
    if (determinant == 0 || !std::isfinite(determinant))
        return t;
    const double ia = d / determinant, ib = -b / determinant;
    const double ic = -c / determinant, id = a / determinant;
    // The offset is negated and sent through the inverted linear part. For scale 2 with tx 10, ia
    // is 2 / 4 = 0.5 and the new tx is -5, so 12 maps back to 1.
    return CGAffineTransform{static_cast<CGFloat>(ia),
                             static_cast<CGFloat>(ib),
                             static_cast<CGFloat>(ic),
                             static_cast<CGFloat>(id),
                             static_cast<CGFloat>(-(x * ia + y * ic)),
                             static_cast<CGFloat>(-(x * ib + y * id))};
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t)
{
    const double x = p.x, y = p.y;
    return CGPoint{static_cast<CGFloat>(t.a * x + t.c * y + t.tx),
                   static_cast<CGFloat>(t.b * x + t.d * y + t.ty)};
}

CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t)
{
    const double w = s.width, h = s.height;
    // Components can turn negative: a quarter turn takes 3 by 4 to about -4 by 3.
    return CGSize{static_cast<CGFloat>(t.a * w + t.c * h), static_cast<CGFloat>(t.b * w + t.d * h)};
}

CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t)
{
    if (CGRectIsNull(r))
        return r;
    const CGFloat minX = CGRectGetMinX(r), minY = CGRectGetMinY(r);
    const CGFloat maxX = CGRectGetMaxX(r), maxY = CGRectGetMaxY(r);
    const CGPoint corners[4] = {
        CGPointApplyAffineTransform(CGPointMake(minX, minY), t),
        CGPointApplyAffineTransform(CGPointMake(maxX, minY), t),
        CGPointApplyAffineTransform(CGPointMake(maxX, maxY), t),
        CGPointApplyAffineTransform(CGPointMake(minX, maxY), t),
    };
    // Seeded from a real corner, since starting at zero would stretch the box to the origin. All
    // four are compared because a rotation or flip can make any of them the extreme.
    CGFloat loX = corners[0].x, hiX = corners[0].x, loY = corners[0].y, hiY = corners[0].y;
    for (const CGPoint& corner : corners) {
        loX = std::min(loX, corner.x);
        hiX = std::max(hiX, corner.x);
        loY = std::min(loY, corner.y);
        hiY = std::max(hiY, corner.y);
    }
    return CGRectMake(loX, loY, hiX - loX, hiY - loY);
}
