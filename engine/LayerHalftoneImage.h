// The halftone screen of the processed picture: for every cell of a screen the picture is sampled
// once, and the sample's luma and colour size, fade or colour one mark.
//
// Screen kinds 1 to 20 lay out a rectangular grid of marks (ellipses, rectangles, rounded
// rectangles, hexagons, lines); 21 and above draw concentric rings of arcs around the centre of the
// rect; 5, 0 and negative kinds draw the default mark (a stroked ellipse sized by darkness).
// The layer samples a 32-bit picture that it does not own; the picture must outlive the draw.
// The control box fills the public members directly. Main thread only.
#pragma once

#include "engine/Layer.h"

#include "CoreG/CoreGeometry.h"
#include "QuickTime/QuickDraw.h"

class LayerHalftoneImage : public LayerBase {
public:
    explicit LayerHalftoneImage(PixMapHandle hPixMap = nullptr) : mhPixMap(hPixMap) {}
    ~LayerHalftoneImage() override;

    // Sets the colours, the line width (stroke size) and a round cap, then draws the screen of
    // the kind. A count of 0 or less, a size that is not a number, or an empty or non-finite rect
    // draws nothing. Always true.
    bool DrawWithExtentsSelf(CGContextRef in_context,
                             const CoreGeometry::rect_2D& surfaceRect) override;

    // Kinds 1 to 20 and the default mark: count x count cells over the rect, odd rows shifted by
    // half a cell (not for kind 12); marks are size percent of the cell wide and 4/3 of that
    // share tall.
    bool DrawWithExtentsRectangular(CGContextRef in_context, const CoreGeometry::rect_2D& R);
    // Kinds above 20: rings k = 0, 1, ... of 6k + 1 arcs; the size is at least 30 and the count
    // at most 90.
    bool DrawWithExtentsRadial(CGContextRef in_context, const CoreGeometry::rect_2D& R);

    int mObjectType = 3; // the screen kind
    // Colours of the marks; each alpha also caps every sampled alpha.
    CoreGeometry::color_4D mStrokeColor{0, 0, 0, 1};
    CoreGeometry::color_4D mFillColor{0, 0, 0, 1};
    float mObjectSize = 0;  // mark size, percent of its cell
    float mStrokeSize = 0;  // line width
    int mObjectCount = 0;   // cells across and down, or ring density
    float mObjectAngle = 0; // degrees; kept for the control box, not used in drawing
    PixMapHandle mhPixMap;  // the sampled picture level; not owned
};
