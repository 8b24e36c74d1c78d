// Colour spaces of the drawing stand-in: device grey (one component) and device RGB (three).
// Reference counted: every Create gives one reference that the caller releases.
#pragma once

#include <cstddef>

struct CGColorSpace;
using CGColorSpaceRef = CGColorSpace*;

enum CGColorSpaceModel {
    kCGColorSpaceModelUnknown = -1,
    kCGColorSpaceModelMonochrome = 0,
    kCGColorSpaceModelRGB = 1,
};

CGColorSpaceRef CGColorSpaceCreateDeviceGray();
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);            // null-safe; returns `space`
void CGColorSpaceRelease(CGColorSpaceRef space);                      // null-safe
std::size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space); // 0 for null
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);
