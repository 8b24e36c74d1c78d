// Composing the layer stack into the composition, and drawing the composition into the window.
#include "app/TessamoCamView.h"

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImage.h"
#include "CoreG/CompositeMask.h"
#include "CoreX/CoreMachDebug.h"
#include "engine/LayerDivider.h"
#include "engine/LayerGenOpArt.h"
#include "engine/LayerGenOpArtCompositeMask.h"
#include "engine/LayerHalftoneImage.h"
#include "engine/LayerPixMap.h"
#include "engine/ShapeRepeats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

using CoreGeometry::color_4D;
using CoreGeometry::rect_2D;

namespace {

// The placeholder picture of an empty background well; never drawn.
const QString kPlaceholderImageName = QStringLiteral("PicImageSource");

// Used on values read from the control boxes before they reach a layer or the grabber: 1.7 becomes
// 1, -0.2 becomes 0, and 0.4 passes through unchanged.
float Clamp01(float v)
{
    return v >= 0 ? std::min(v, 1.0f) : 0.0f; // NaN fails the test and becomes 0
}

// Saves the graphics state for a scope.
class GStateScope {
public:
    // The context is borrowed, not retained, so it must outlive the scope. Early returns in the
    // drawing methods rely on the destructor to pop the state, which drops any clip, fill colour
    // or alpha set in between.
    explicit GStateScope(CGContextRef context) : mContext(context)
    {
        CGContextSaveGState(mContext);
    }
    ~GStateScope() { CGContextRestoreGState(mContext); }
    // A copy would restore the same saved state a second time and unbalance the context's stack.
    GStateScope(const GStateScope&) = delete;
    GStateScope& operator=(const GStateScope&) = delete;

private:
    CGContextRef mContext;
};

// The modulators of the generator, in the order they are set up, with their modulation types.
constexpr std::array<int, 17> kModulationOrder = {15, 16, 17, 4, 5,  8,  6,  7, 3,
                                                  1,  2,  14, 9, 10, 11, 12, 13};

} // namespace

// ---- Marking and composing ----

void TessamoCamView::setNeedsDisplay(bool needsDisplay)
{
    // Marking only: the composition is made by the next displayIfNeeded, in the tick.
    if (needsDisplay)
        mNeedsComposition = true;
}

// While the paint lock is held the request stays pending: mNeedsComposition is left set, so the
// first call after the lock is gone composes the frame.
void TessamoCamView::displayIfNeeded()
{
    if (!mNeedsComposition || paintLock())
        return;
    composeFrame();
    mNeedsComposition = false;
    // Schedules a repaint of the window. The layers are not drawn again for it, since drawRect
    // only copies the composition finished here.
    update();
}

// Redraws the whole composition from nothing; there is no partial update. Work is saved one level
// down, where the generator keeps its last drawing and reuses it until it is marked dirty.
void TessamoCamView::composeFrame()
{
    if (!CoreVerify(mComposition.IsConstructed()))
        return;
    CGContextRef context = mComposition.GetCGContext();
    const NSRect rect{{0, 0}, {mCompositionSizePixels.width, mCompositionSizePixels.height}};
    // The bitmap still holds the previous frame. Without the clear, a background colour with alpha
    // below 1 would let that frame show through.
    CGContextClearRect(context, CGRect{{0, 0}, mCompositionSizePixels});
    drawRect_withContext_withCaching(rect, context, true);
    ++mCompositionCount;
}

// Copies the finished composition to the window whatever the dirty rectangle is, so a repaint
// caused by the window alone costs one image draw and no layer work.
void TessamoCamView::drawRect(NSRect /*dirtyRect*/)
{
    if (paintLock())
        return;
    CGContextRef windowContext = NSCurrentCGContext();
    if (!CoreVerify(mComposition.IsConstructed()) || !CoreVerify(windowContext != nullptr))
        return;
    // This method owns the image and releases it at the end. No return may be added between here
    // and that release without releasing it too.
    CGImageRef image = mComposition.ConstructCGImage();
    if (!CoreVerify(image != nullptr))
        return;
    const CGFloat width = mCompositionSizePixels.width;
    const CGFloat height = mCompositionSizePixels.height;
    if (!mCompositionOrientationPortrait) {
        // The landscape composition goes in at its pixel size from the origin, with no scaling to
        // the view.
        CGContextDrawImage(windowContext, CGRect{{0, 0}, {width, height}}, image);
    } else {
        // Turned about the centre of the view, which stands portrait, so the whole picture
        // shows.
        const NSSize view = displaySize();
        CGContextSaveGState(windowContext);
        // Transforms reach the drawing in reverse order: the picture is centred on the origin,
        // turned by a quarter turn (1.5707964 radians), then moved to the middle of the view. A
        // 1280 by 720 composition is drawn from (-640, -360) and ends up covering 720 across and
        // 1280 down.
        CGContextTranslateCTM(windowContext, view.width / 2, view.height / 2);
        CGContextRotateCTM(windowContext, 1.5707964f);
        CGContextDrawImage(windowContext, CGRect{{-width / 2, -height / 2}, {width, height}},
                           image);
        CGContextRestoreGState(windowContext);
    }
    CGImageRelease(image);
}

// ---- The layer stack ----

void TessamoCamView::drawRect_withContext_withCaching(NSRect nsRect, CGContextRef context,
                                                      bool caching)
{
    if (!CoreVerify(context != nullptr))
        return;
    const rect_2D rect(nsRect);

    // The box settings are read once, before anything is drawn, so the order decisions below all
    // work from the same values. A missing box counts as a disabled layer.
    const bool halftoneEnabled = mHalftoneGroupBox != nullptr && mHalftoneGroupBox->layerEnabled();
    const bool halftoneMasked =
        mHalftoneGroupBox != nullptr && mHalftoneGroupBox->layerDrawMasked();
    const bool halftoneScreened = currentHalftoneScreenType() != 0;
    const bool generatorMasked = mOpGenShapeCtrl != nullptr && mOpGenShapeCtrl->layerDrawMasked();
    const bool generatorUnder =
        mOpGenShapeCtrl != nullptr && mOpGenShapeCtrl->layerDrawUnderneath();
    // Shapes outside 0 to 28 are pulled to the nearest end, so 40 is treated as 28 and -3 as 0.
    const int generatorShape = std::clamp(currentGeneratorShape(), 0, 28);
    const bool generatorEnabled = mOpGenShapeCtrl != nullptr && mOpGenShapeCtrl->layerEnabled();
    const bool dividerEnabled = mDividerGroupBox != nullptr && mDividerGroupBox->layerEnabled();
    const bool dividerUnder =
        mDividerGroupBox != nullptr && mDividerGroupBox->layerDrawUnderneath();

    // Holds every clip made below, the picture mask as well as the generator stencil, and removes
    // them together when the method ends.
    GStateScope state(context);
    // Filled before the picture mask is applied, so the colour also covers the places where the
    // mask hides the layers.
    drawBackgroundColor(context, rect, caching);

    CGImageRef pictureMaskImage = nullptr;
    // From here on the picture mask shapes every layer. If the mask or its image cannot be had,
    // the layers are drawn without this clip instead of being dropped.
    if (mImageMaskInstance != nullptr && mImageMaskInstance->hasEitherMaskEnabled()) {
        const CoreGraphics::CompositeMask* mask = mImageMaskInstance->compositeMask();
        if (CoreVerify(mask != nullptr) && CoreVerify(mask->IsConstructed())) {
            // The image reads the mask's bytes in place; it is released after the draw.
            pictureMaskImage = const_cast<CoreGraphics::CompositeMask*>(mask)->ConstructCGImage();
            if (CoreVerify(pictureMaskImage != nullptr))
                CGContextClipToMask(context,
                                    CGRect{{0, 0},
                                           {static_cast<CGFloat>(mask->Width()),
                                            static_cast<CGFloat>(mask->Height())}},
                                    pictureMaskImage);
        }
    }
    CGContextSetAlpha(context, 1);

    // The calls from here down run from back to front. Moving one changes not only what covers
    // what but also which layers a stencil cuts, because a clip acts only on what is drawn after
    // it.
    if (dividerEnabled && dividerUnder)
        drawDividerLayer(context, rect);
    // A generator that is both masked and underneath clips before the background picture, so that
    // picture is cut by the stencil too.
    if (generatorEnabled && generatorMasked && generatorUnder)
        drawRectGenerator(true, generatorShape, context, rect, caching);
    drawBackgroundLayer(context, rect);
    // Reached in three cases. A masked generator clips here, which shapes the halftone, the camera
    // and an upper divider; with "underneath" also set, this is its second clip. An unmasked one
    // set underneath is painted here, between the background picture and the camera.
    if (generatorEnabled && (generatorMasked || generatorUnder))
        drawRectGenerator(generatorMasked, generatorShape, context, rect, caching);
    // Draws the camera as well as the halftone, so it must be called even when the halftone is
    // disabled.
    drawRectHalftone(halftoneEnabled, halftoneMasked, halftoneScreened, context, rect, caching);
    // The one case left over from the calls above: neither masked nor underneath, so the shape is
    // painted over the halftone and the camera.
    if (generatorEnabled && !generatorMasked && !generatorUnder)
        drawRectGenerator(false, generatorShape, context, rect, caching);
    if (dividerEnabled && !dividerUnder)
        drawDividerLayer(context, rect);

    if (pictureMaskImage != nullptr)
        CGImageRelease(pictureMaskImage);
}

void TessamoCamView::drawBackgroundColor(CGContextRef context, const rect_2D& rect, bool caching)
{
    color_4D color(0, 0, 0, 1);
    // Opaque black is assigned again because the failed call was handed the colour to write to and
    // may have changed it.
    if (!CoreVerify(mBackgroundGroupBox != nullptr) ||
        !CoreVerify(mBackgroundGroupBox->backgroundColor(color)))
        color = color_4D(0, 0, 0, 1);
    if (!caching && color.alpha == 0)
        return;
    GStateScope state(context);
    CGContextSetRGBFillColor(context, color.red, color.green, color.blue, color.alpha);
    CGContextFillRect(context, rect.AsCGRect());
}

// Draws the picture of the background well over the background colour. An empty well, or one still
// showing the placeholder, draws nothing and leaves the colour visible.
void TessamoCamView::drawBackgroundLayer(CGContextRef context, const rect_2D& rect)
{
    if (mBackgroundGroupBox == nullptr)
        return;
    const std::shared_ptr<NSImage> image = mBackgroundGroupBox->backgroundImage();
    if (image == nullptr || image->name() == kPlaceholderImageName)
        return;
    PixMapHandle pixMap = mBackgroundGroupBox->backgroundPixMap();
    GStateScope state(context);
    LayerPixMap layer(pixMap);
    layer.mfImageHasAlphaChannel = true;
    layer.SetOpacity(1);
    // Background, divider and generator turn by the composition angle plus the non-camera angle.
    // The camera and the halftone use the camera angle in its place, so the two groups can be
    // rotated independently.
    layer.SetAngle(mCompositionAngleGlobal + mNonCameraAngleGlobal);
    layer.SetInterpolationQualityHigh(true);
    (void)layer.DrawWithExtents(context, rect);
}

void TessamoCamView::drawDividerLayer(CGContextRef context, const rect_2D& rect)
{
    if (CoreVerify(mDividerGroupBox != nullptr && mDividerGroupBox->layerEnabled()) &&
        CoreVerify(context != nullptr)) {
        LayerDivider layer;
        // A false result means the box has no divider to draw, and the layer is skipped.
        if (mDividerGroupBox->getLayerUI(layer, isCameraLiveInput())) {
            layer.RotateAngleDegrees(mCompositionAngleGlobal + mNonCameraAngleGlobal);
            (void)layer.DrawWithExtents(context, rect);
        }
    }
    mDividerLayerDirty = false;
}

// Narrows the current clip to the mask, placed at the mask's own pixel size from the origin. No
// state is saved here: the clip lasts until the caller's graphics state is restored. On false the
// clip is unchanged.
bool TessamoCamView::clipToMask(CGContextRef context, CoreGraphics::MaskContext& mask)
{
    CGImageRef image = mask.ConstructCGImage();
    if (!CoreVerify(image != nullptr))
        return false;
    CGContextClipToMask(
        context,
        CGRect{{0, 0}, {static_cast<CGFloat>(mask.Width()), static_cast<CGFloat>(mask.Height())}},
        image);
    CGImageRelease(image);
    return true;
}

// Either clips the context to the generator's shape (asStencil) or paints the shape. The generator
// must be enabled, because mOpGenShapeCtrl is used without a null test. The stencil clip is left
// in the context on purpose for the layers that follow.
void TessamoCamView::drawRectGenerator(bool asStencil, int generatorShape, CGContextRef context,
                                       const rect_2D& rect, bool caching)
{
    const bool live = isCameraLiveInput();
    // The kept drawing is out of date when a generator setting changed, or when the shape samples
    // the camera picture and that picture changed. Other shapes ignore a new camera picture and
    // are reused from frame to frame.
    const bool needsRedraw =
        mGeneratorLayerDirty ||
        (LayerGenOpArt::RequiresLiveCameraInput(generatorShape) && mGeneratorSampleSourceDirty);

    if (asStencil) {
        if (!CoreVerify(mOpGenMaskContext.IsConstructed()))
            return;
        // The mask keeps its content between frames. The clip below is applied on each call, but
        // the shape is drawn into the mask only when it is out of date.
        if (needsRedraw) {
            const float opacity = Clamp01(mOpGenShapeCtrl->layerOpacity());
            // Resets the mask to the layer's opacity before the shape is drawn into it, so nothing
            // of the former shape remains.
            CoreVerify(mOpGenMaskContext.MakeOpaque(opacity));
            drawGeneratorLayer(mOpGenMaskContext.GetCGContext(),
                               rect_2D(0, 0, static_cast<float>(mOpGenMaskContext.Width()),
                                       static_cast<float>(mOpGenMaskContext.Height())),
                               live);
        }
        (void)clipToMask(context, mOpGenMaskContext);
        return;
    }

    if (caching) {
        const CGSize size = rect.size.AsCGSize();
        // The layer is replaced only when it is too small; a larger one is kept. A new layer has
        // no drawing yet, so it is marked dirty to force one.
        if (!mOpGenLayerContext.IsConstructedAtLeastSize(size)) {
            mOpGenLayerContext.Destruct();
            CoreVerify(mOpGenLayerContext.Construct(size, context));
            mGeneratorLayerDirty = true;
        }
        if (mOpGenLayerContext.IsConstructed()) {
            // Tested afresh instead of using needsRedraw, which was worked out before a new layer
            // could set the dirty flag.
            if (mGeneratorLayerDirty || (LayerGenOpArt::RequiresLiveCameraInput(generatorShape) &&
                                         mGeneratorSampleSourceDirty)) {
                mOpGenLayerContext.ClearTransparent();
                drawGeneratorLayer(mOpGenLayerContext.GetCGContext(), rect, live);
            }
            mOpGenLayerContext.Draw(context, CGPoint{0, 0});
            return;
        }
        // With no layer to be had, the generator is drawn straight into the composition: slower,
        // since it happens every frame, but still visible.
        drawGeneratorLayer(context, rect, live);
        return;
    }
    drawGeneratorLayer(context, rect, false);
}

// Sets up the generator from its boxes and draws it into whichever context it is given: mask,
// cached layer or composition. The dirty flag is cleared only at the end, so a call that returns
// early leaves the redraw pending.
void TessamoCamView::drawGeneratorLayer(CGContextRef context, const rect_2D& rect, bool cameraLive)
{
    if (!CoreVerify(mOpGenShapeCtrl != nullptr && mOpGenShapeCtrl->layerEnabled()) ||
        !CoreVerify(context != nullptr))
        return;
    GStateScope state(context);
    LayerGenOpArt layer;
    layer.SetQuickDrawCoordinates(true);
    (void)mOpGenShapeCtrl->getLayerUI(layer, cameraLive);
    // The generator samples the grabber's own picture data through this pointer, so the grabber
    // must stay unchanged until the draw is done.
    layer.mMipMaps = &mCameraGrabber.PixMappier();
    if (mHalftoneGroupBox != nullptr)
        layer.mHalftoneAngle = mHalftoneGroupBox->layerAngleDegrees();
    if (CoreVerify(mOpGenShapeRepeatsBox != nullptr))
        mOpGenShapeRepeatsBox->getShapeRepeats(layer.mRepeats);

    // The generator keeps the masks by address: they live until the draw is done.
    std::array<std::optional<LayerGenOpArtCompositeMask>, kModulationOrder.size()> masks;
    if (CoreVerify(mOpGenModulatorController != nullptr)) {
        for (std::size_t i = 0; i < kModulationOrder.size(); ++i) {
            TSGeneratorModulatorOutlet::Modulation modulation;
            // A type without a modulator, or whose modulator has no mask, leaves its slot empty
            // and the layer without modulation of that type.
            if (!mOpGenModulatorController->modulatorForType(kModulationOrder[i], modulation) ||
                modulation.mask == nullptr)
                continue;
            // Built in place in a fixed slot, so the address passed to the layer stays valid while
            // later slots are filled. A growing vector could move the masks.
            masks[i].emplace(*modulation.mask);
            layer.SetModulationForType(static_cast<unsigned long>(kModulationOrder[i]),
                                       modulation.operatorType, *masks[i],
                                       LayerGenOpArt::Amount(Clamp01(modulation.modulationAmount)));
        }
    }
    layer.RotateAngleDegrees(mCompositionAngleGlobal + mNonCameraAngleGlobal);
    (void)layer.DrawWithExtents(context, rect);
    ++mGeneratorDrawCount;
    mGeneratorLayerDirty = false;
}

// Draws halftone and camera together because their order depends on the halftone's mode: as a mask
// it clips the camera and is not painted itself, underneath it comes before the camera, otherwise
// after it.
void TessamoCamView::drawRectHalftone(bool halftoneEnabled, bool halftoneMasked,
                                      bool halftoneScreened, CGContextRef context,
                                      const rect_2D& rect, bool caching)
{
    const bool live = isCameraLiveInput();
    // The painted halftone is treated as live whenever the composition is cached, even if the
    // camera is not. The mask path below passes the real camera state.
    const bool directLive = caching || live;
    const bool cameraEnabled = mCameraGroupBox != nullptr && mCameraGroupBox->layerEnabled();
    const bool halftoneUnder =
        mHalftoneGroupBox != nullptr && mHalftoneGroupBox->layerDrawUnderneath();

    // Confines the halftone mask to the camera layer; the generator and divider drawn later by the
    // caller are not cut by it.
    GStateScope state(context);
    if (halftoneEnabled && halftoneMasked) {
        // With no screen type chosen there is nothing to clip with, and the camera is drawn whole.
        // Unlike the generator's stencil, this mask is rebuilt on every frame.
        if (halftoneScreened && CoreVerify(mHalftoneMaskContext.IsConstructed())) {
            CoreVerify(mHalftoneMaskContext.MakeOpaque(Clamp01(mHalftoneGroupBox->layerOpacity())));
            CGContextRef maskContext = mHalftoneMaskContext.GetCGContext();
            CGContextSetRGBFillColor(maskContext, 0, 0, 0, 0);
            drawHalftoneLayer(maskContext,
                              rect_2D(0, 0, static_cast<float>(mHalftoneMaskContext.Width()),
                                      static_cast<float>(mHalftoneMaskContext.Height())),
                              true, live);
            (void)clipToMask(context, mHalftoneMaskContext);
        }
    } else if (halftoneEnabled && halftoneUnder) {
        drawHalftoneLayer(context, rect, false, directLive);
        mHalftoneLayerDirty = false;
    }
    if (cameraEnabled)
        drawCameraLayer(context, rect);
    if (halftoneEnabled && !halftoneMasked && !halftoneUnder) {
        drawHalftoneLayer(context, rect, false, directLive);
        mHalftoneLayerDirty = false;
    }
}

// Draws nothing when there is no screen type, no box or no halftone picture yet, but still clears
// the dirty flag.
void TessamoCamView::drawHalftoneLayer(CGContextRef context, const rect_2D& rect, bool asMask,
                                       bool cameraLive)
{
    GStateScope state(context);
    if (currentHalftoneScreenType() > 0 && mHalftoneGroupBox != nullptr) {
        PixMapHandle image = mCameraGrabber.GetHalftoneImage(currentVideoResolution());
        if (image != nullptr) {
            LayerHalftoneImage layer(image);
            (void)mHalftoneGroupBox->getLayerUI(layer, cameraLive, asMask);
            layer.RotateAngleDegrees(mCameraAngleGlobal + mCompositionAngleGlobal);
            (void)layer.DrawWithExtents(context, rect);
        }
    }
    mHalftoneLayerDirty = false;
}

// Expects mCameraGroupBox to be set, which the caller's cameraEnabled test ensures. Until the
// grabber has a picture for the resolution, the layers below stay visible.
void TessamoCamView::drawCameraLayer(CGContextRef context, const rect_2D& rect)
{
    GStateScope state(context);
    PixMapHandle image = mCameraGrabber.GetCameraImage(currentVideoResolution());
    if (image == nullptr)
        return;
    LayerCamera layer(image);
    layer.mfImageHasAlphaChannel = true;
    (void)mCameraGroupBox->getLayerUI(layer, isCameraLiveInput());
    const float angle = mCameraAngleGlobal + mCompositionAngleGlobal;
    // Angles of less than one degree either way count as no rotation: 0.9 is skipped, while 1.2
    // turns the layer by the full 1.2 degrees.
    if (std::trunc(angle) != 0)
        layer.RotateAngleDegrees(angle);
    (void)layer.DrawWithExtents(context, rect);
}

// ---- Box accessors ----

int TessamoCamView::currentVideoSource() const
{
    return mPictureSnapBox != nullptr ? mPictureSnapBox->pictureSource() : 2;
}

int TessamoCamView::currentGeneratorShape() const
{
    return mOpGenShapeCtrl != nullptr ? mOpGenShapeCtrl->currentGeneratorShape() : 0;
}

int TessamoCamView::currentVideoResolution() const
{
    return mCameraGroupBox != nullptr ? mCameraGroupBox->currentVideoResolution() : 0;
}

int TessamoCamView::currentHalftoneScreenType() const
{
    return mHalftoneGroupBox != nullptr ? mHalftoneGroupBox->currentHalftoneScreenType() : 0;
}

int TessamoCamView::currentVideoPosterizeBinCount() const
{
    // Held to 0 to 8, so 12 is passed on as 8. Without a camera box the count is 0.
    return mCameraGroupBox != nullptr
               ? std::clamp(mCameraGroupBox->currentVideoPosterizeBinCount(), 0, 8)
               : 0;
}

int TessamoCamView::currentVideoAlphaPosterizeBinValue() const
{
    return mCameraGroupBox != nullptr
               ? std::clamp(mCameraGroupBox->currentVideoAlphaPosterizeBinValue(), 0, 8)
               : 0;
}

// ---- Picture settings ----

unsigned long TessamoCamView::packTintColor(const color_4D& tint)
{
    // Clamped before packing, so that no channel can reach into its neighbour.
    const auto channel = [](float v) {
        // Fractions are cut off, not rounded. Red 1, green 0.5 and blue 0 give 255, 127 and 0,
        // packed as 0x007FFF with blue in the highest byte and red in the lowest. Alpha is not
        // packed.
        return static_cast<unsigned long>(static_cast<double>(Clamp01(v)) * 255.0);
    };
    return (channel(tint.blue) << 16) | (channel(tint.green) << 8) | channel(tint.red);
}

float TessamoCamView::invertedLevel(float boxValue)
{
    // Written as a negated test so that NaN lands here together with the negative values and gives
    // 1. Inside the range the level is mirrored: 0.25 gives 0.75.
    if (!(boxValue >= 0))
        return 1;
    if (boxValue > 1)
        return 0;
    return Clamp01(1 - boxValue);
}

// Hands every picture setting of the camera box to the grabber. A change to any of these controls
// takes effect only through this method.
void TessamoCamView::updateVideoImageProcessing()
{
    if (mCameraGroupBox != nullptr) {
        TSCameraLayerCtrlOutlet& box = *mCameraGroupBox;
        mCameraGrabber.SetColorTint(packTintColor(box.imageTintColor()));
        mCameraGrabber.SetInvertLumaBrightnessContrastGamma(
            box.imageInvertPixels(), box.imageBrightness(), box.imageContrast(), box.imageGamma());
        mCameraGrabber.SetPosterizeBinsAlpha(currentVideoPosterizeBinCount(),
                                             currentVideoAlphaPosterizeBinValue());
        mCameraGrabber.SetBlackLevelWhiteLevel(box.imageEqualize(),
                                               invertedLevel(box.imageBlackLevelNormal()),
                                               invertedLevel(box.imageWhiteLevelNormal()));
        // Only the horizontal hold is mirrored; the vertical hold keeps the direction of its
        // control.
        mCameraGrabber.SetVerticalHorizontalHold(Clamp01(box.imageVerticalHoldNormal()),
                                                 invertedLevel(box.imageHorizontalHoldNormal()));
        // Comes after all the setters, so the applicator is updated once with the complete set of
        // values.
        mCameraGrabber.UpdateApplicator();
    }
    setDisplayNeedsRefresh();
    // Generator shapes that sample the camera must be redrawn from the newly processed picture.
    // This mark does so without disturbing shapes that do not use it.
    mGeneratorSampleSourceDirty = true;
}
