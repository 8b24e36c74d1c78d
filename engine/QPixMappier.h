// The per-frame pixel processor.
//
// One pass reads a 32-bit ARGB source picture and writes the processed picture (level 0 of the
// pyramid, the caller's destination) and its half-size level; three bilinear reductions then make
// the quarter, eighth and sixteenth levels, each from the next larger one. In the same sweep the
// pass flips and mirrors the rows, rolls them by the holds, stretches the black and white levels,
// equalises with the histogram of the frame before, applies the contrast and one colour table
// (posterize, gamma, brightness, invert), optionally replaces the colour by a tint of the luma,
// punches one posterize level out to transparent, limits alpha by the camera mask and gathers the
// histogram for the next frame.
//
// Main thread only. The colour table reflects the parameters as of the last ConstructForSurface;
// the levels, the equalisation switch, the holds and the tint take effect at the next pass.
#pragma once

#include "CoreG/CompositeMask.h"
#include "engine/QPixMappierPass.h"
#include "engine/QPixMappierTables.h"

#include "QClasses/QGWorld.h"

#include <cstdint>

using PosterizeBins = int;

class QPixMappier {
public:
    // Four empty pyramid worlds, an empty mask, an identity colour table, cleared histograms and
    // the defaults of SetToDefault.
    QPixMappier();
    ~QPixMappier();
    QPixMappier(const QPixMappier&) = delete;
    QPixMappier& operator=(const QPixMappier&) = delete;

    // Gamma, brightness and contrast 1; no tint, invert or posterize; no destination; mask
    // defaults; histograms cleared; equalisation on; no holds. The colour table is not rebuilt.
    void SetToDefault();
    // True when brightness, contrast and gamma are exactly 1 and tint, invert and posterize are
    // off: the test that selects colour mode 0.
    bool IsSetToDefault() const;

    void SetFullResolutionPixMap(PixMap** pixMap) { mFullResolution = pixMap; }
    void SetMaskDefaults() { mMaskContext.SetMaskDefaults(); }
    // Fractions of the source height and width by which the picture is rolled.
    void SetVerticalHorizontalHold(float vertical, float horizontal);
    // Black level and white level (taken as signed; a white level below black becomes black, one
    // above 254 becomes 255). Equal levels make a hard threshold at the black level.
    void SetBlackLevelWhiteLevel(bool equalize, unsigned black, unsigned white);

    // Sizes the mask and the pyramid to the source and rebuilds the colour table. Must run after
    // a change of gamma, brightness, contrast, invert or posterize, and before the first pass on
    // a source of a new size. A null source is logged and changes nothing.
    void ConstructForSurface(PixMap** hPixMap);

    // One pass into `hDest` (at least the source's size) and the half level, then the three
    // reductions. The source must be 32-bit with an even width and height; transform 1 mirrors
    // its rows in place. Null pictures, or sizes that disagree with the pyramid and the mask
    // (ConstructForSurface not run for this size), are logged and leave every level untouched.
    void ApplyOperators(PixMap** hDest, PixMap** hPixMap, QPixTransform transform);
    // The same with the literal pass: identical results, far slower. For checks and measurements.
    void ApplyOperatorsReference(PixMap** hDest, PixMap** hPixMap, QPixTransform transform);

    float mGamma;
    float mBrightness;
    float mContrast;
    // 0x00BBGGRR; 0 is no tint.
    uint32_t mTintColor;
    bool mInvertLuma;
    PosterizeBins mPosterizeBins;
    // Counted from 1; 0 is none.
    PosterizeBins mPosterizeAlphaBin;
    // Level 0 of the last pass; not owned.
    PixMap** mFullResolution;
    QGWorld mHalfWorld;
    QGWorld mQuarterWorld;
    QGWorld mEighthWorld;
    QGWorld mSixteenthWorld;
    // Carried level fields; the pass reads the colour table's levels.
    uint32_t mBlackLevel;
    uint32_t mWhiteLevel;
    float mVerticalHold;
    float mHorizontalHold;
    CoreGraphics::CompositeMask mMaskContext;
    QPixMappierColorTable mColorRemapTable;
    bool mfHistogramEqualization;
    // Gathered during the current pass.
    QPixMappierHistogram mPreviousHistogram;
    // The equalisation table built at the end of the last pass.
    QPixMappierHistogram mCurrentHistogram;

private:
    template <bool Literal>
    void Apply(PixMap** hDest, PixMap** hPixMap, QPixTransform transform);

    QPixMappierPass::QPixMappierFastPass mFastPass;
};

// Levels 0 to 3 of the pyramid (full, half, quarter, eighth). Reports each missing one; true only
// when all four are present.
bool QPixMappier_GetMipMaps(const QPixMappier& inPixMappier, PixMap** (&pixMapLevels)[4]);
