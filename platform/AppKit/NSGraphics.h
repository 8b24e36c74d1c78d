// Shared names of the drawing side of the toolkit: colour space names and compositing operations.
#pragma once

#include "AppKit/NSGeometry.h"

// Colour space names, compared as text (NSColor::colorUsingColorSpaceName, bitmap
// representations).
inline constexpr const char* NSCalibratedWhiteColorSpace = "NSCalibratedWhiteColorSpace";
inline constexpr const char* NSDeviceWhiteColorSpace = "NSDeviceWhiteColorSpace";
inline constexpr const char* NSCalibratedRGBColorSpace = "NSCalibratedRGBColorSpace";
inline constexpr const char* NSDeviceRGBColorSpace = "NSDeviceRGBColorSpace";

// How a picture is combined with what is already drawn (S: the picture, D: the destination),
// with the numbers stored in interface files and passed by callers.
using NSCompositingOperation = NSUInteger;
enum : NSCompositingOperation {
    NSCompositeClear = 0,           // clears where the picture is drawn
    NSCompositeCopy = 1,            // S replaces D
    NSCompositeSourceOver = 2,      // S over D
    NSCompositeSourceIn = 3,        // S where D covers, weighted by D's alpha
    NSCompositeSourceOut = 4,       // S where D does not cover
    NSCompositeSourceAtop = 5,      // S over D, only where D covers
    NSCompositeDestinationOver = 6, // D over S
    NSCompositeDestinationIn = 7,   // D where S covers
    NSCompositeDestinationOut = 8,  // D where S does not cover
    NSCompositeDestinationAtop = 9, // D over S, only where S covers
    NSCompositeXOR = 10,            // S and D where they do not overlap
    NSCompositePlusDarker = 11,     // darkest of both (approximated by darken)
    NSCompositeHighlight = 12,      // treated as source-over
    NSCompositePlusLighter = 13,    // S + D, saturated
};
