// A still picture (an NSImage) drawn over the whole surface in a vertically flipped space.
#pragma once

#include "engine/Layer.h"

class NSImage;

class LayerNSImage : public LayerBase {
public:
    // The image is neither retained nor owned and may be null (reported; nothing is drawn).
    explicit LayerNSImage(NSImage* image) : mImage(image) {}

    // Saves the state, flips it vertically when there is an image, then sets up the base space;
    // the angle in force is therefore the stored angle negated.
    bool BeginDraw(CGContextRef in_context, CoreGeometry::rect_2D& surfaceRect) override;
    // Draws the image's best representation into the rect. A missing image or representation is
    // reported and counts as drawn.
    bool DrawWithExtentsSelf(CGContextRef in_context,
                             const CoreGeometry::rect_2D& surfaceRect) override;
    bool EndDraw(CGContextRef in_context) override;

    NSImage* mImage;
};
