// Colour objects: components in a colour space plus alpha, each clamped to 0..1 when made
// (NaN becomes 0). Reference counted.
#pragma once

#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGGeometry.h"

struct CGColor;
using CGColorRef = CGColor*;

// `components` holds the space's components followed by alpha (2 for grey, 4 for RGB). Null
// for a null space or null components.
CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components);
CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha);
CGColorRef CGColorRetain(CGColorRef color);
void CGColorRelease(CGColorRef color);
std::size_t CGColorGetNumberOfComponents(CGColorRef color); // including alpha
const CGFloat* CGColorGetComponents(CGColorRef color);
CGFloat CGColorGetAlpha(CGColorRef color);
