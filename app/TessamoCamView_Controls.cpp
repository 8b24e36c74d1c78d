// The camera view's control side: start-up, the control groups, the big controls overlay, box
// resets, the control setters of the built-in designs, the picture source and still picture,
// and the colour-scheme hand-over.
#include "app/TessamoCamView.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSColorWell.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSImageView.h"
#include "AppKit/NSWindow.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"
#include "CocoaX/NSImage_ImportAspectRatio.h"
#include "CocoaX/NSUIBigLinearSliderPanel.h"
#include "CocoaX/NSUIColorizer.h"
#include "CoreX/CoreMachDebug.h"

#include <QFileInfo>

namespace {

// The picture the still-input well shows until the user chooses one.
const QString kPlaceholderImageName = QStringLiteral("PicImageSource");

// Whether `sender` is the object behind an outlet (the boxes implement their outlets).
template <class Outlet>
bool IsOutlet(const QObject* sender, const Outlet* outlet)
{
    // An outlet is an interface that the box class implements beside QObject, so the two pointers
    // can differ for one and the same box. The dynamic_cast finds the QObject behind the interface
    // before comparing.
    return sender != nullptr && outlet != nullptr && dynamic_cast<const QObject*>(outlet) == sender;
}

bool IsMask(const QObject* sender, const TSMaskControllerOutlet* mask)
{
    // A mask outlet names its controller itself, so the sender is compared with that object and
    // not with the outlet.
    return sender != nullptr && mask != nullptr && mask->controllerObject() == sender;
}

} // namespace

// ---- Start-up ----

void TessamoCamView::awakeFromNib()
{
    // Start-up begins with painting unlocked. Since displayIfNeeded and drawRect do nothing under
    // the lock, a count left above zero would keep the view from updating.
    mPaintLockCount = 0;
    // The checks whose result is unused only report a missing outlet. Start-up goes on, which is
    // why the methods below test their outlets again before using them.
    CoreVerify(mCamMenuController != nullptr);
    CoreVerify(mDividerGroupBox != nullptr);
    CoreVerify(mPictureSnapBox != nullptr);
    // The camera mask shapes the picture inside the pixel processor: its controller edits the
    // processor's own mask.
    if (CoreVerify(mVideoMaskReference != nullptr)) {
        CoreVerify(
            mVideoMaskReference->setCompositeMask(&mCameraGrabber.PixMappier().mMaskContext));
        // Must follow setCompositeMask, so that the defaults are written to the processor's mask,
        // which the controller has just been given.
        mVideoMaskReference->setQuickDrawMaskDefaults();
    }
    mapParamControls();
    CoreVerify(mHalftoneGroupBox != nullptr);
    CoreVerify(mBigControlsView != nullptr);
    if (CoreVerify(mImageMaskInstance != nullptr))
        mImageMaskInstance->setQuickDrawMaskDefaults();
}

// Returns the view's window even when it is not a camera window; the mismatch is only reported.
// Use camWindow where the camera window's interface is needed.
NSWindow* TessamoCamView::appWindow() const
{
    NSWindow* window = NSView::window();
    const bool appWindow = dynamic_cast<TSCamWindowOutlet*>(window) != nullptr;
    CoreVerify(appWindow);
    return window;
}

TSCamWindowOutlet* TessamoCamView::camWindow() const
{
    // Asked on every tick: no log for a view outside the camera window (tests, previews).
    if (mAppWindow != nullptr)
        return mAppWindow;
    // Gives null when the view stands in another kind of window or in none, so callers must test
    // the result.
    return dynamic_cast<TSCamWindowOutlet*>(NSView::window());
}

// ---- Control groups ----

void TessamoCamView::showControl(QWidget* control, bool show)
{
    if (control != nullptr)
        control->setHidden(!show);
}

void TessamoCamView::showAllControls(bool show)
{
    showColorControls(show);
    showCustomizeControls(show);
}

void TessamoCamView::showColorControls(bool show)
{
    // The box is held by its outlet interface and has to be cast to a widget first. If the cast
    // fails, showControl receives null and does nothing.
    showControl(dynamic_cast<QWidget*>(mColorSchemeGroupBox), show);
    showControl(mColorSchemeSlider, show);
    showControl(mColorSchemeSwatch, show);
    showControl(mColorSchemeNext, show);
    showControl(mColorSchemePrev, show);
    showControl(mColorSchemeNextGroup, show);
    showControl(mColorSchemePrevGroup, show);
}

void TessamoCamView::showCustomizeControls(bool show)
{
    showControl(mCustomizeBox, show);
    for (TSUserSliderOutlet* slider : mAttachedLinearSlider)
        if (slider != nullptr)
            slider->setUserSliderHidden(!show);
}

// ---- The big controls overlay ----

void TessamoCamView::orderFrontRotationPanel(QObject* slider)
{
    // The application controller can refuse the big rotation control. Without a controller there
    // is nobody to refuse, and the overlay is shown.
    if (mAppController != nullptr && !mAppController->allowBigRotationToBeVisible())
        return;
    if (!CoreVerify(mBigControlsView != nullptr))
        return;
    // The overlay is brought up before the slider is attached to it; orderFrontBigSliderPanel
    // keeps the same order.
    mBigControlsView->ensureOverlayVisible(this);
    mBigControlsView->attachRadialSlider(slider);
}

// Unlike the rotation panel, this does not ask the application controller for permission first.
void TessamoCamView::orderFrontBigSliderPanel(QObject* slider)
{
    if (!CoreVerify(mBigControlsView != nullptr))
        return;
    mBigControlsView->ensureOverlayVisible(this);
    mBigControlsView->attachLinearSlider(slider);
}

void TessamoCamView::hideBigSliderPanel(QObject* sender)
{
    if (!CoreVerify(mBigControlsView != nullptr))
        return;
    mBigControlsView->ensureOverlayHidden(sender);
    mBigControlsView->detachRadialSlider(sender);
}

// Brings up the big rotation control for the slider being moved, then reports the change. The
// layer change is reported even when the overlay was refused or is missing.
void TessamoCamView::cameraRotationChanged(QObject* sender)
{
    orderFrontRotationPanel(sender);
    cameraLayerChanged(sender);
}

// Plain camera sliders use the linear panel, so the slider is attached there and the overlay that
// may still show a rotation control is put away before the change is reported.
void TessamoCamView::cameraSliderChanged(QObject* sender)
{
    (void)NSUIBigLinearSliderPanel::attachSlider(sender);
    hideBigSliderPanel(sender);
    cameraLayerChanged(sender);
}

void TessamoCamView::generatorShapeRepeatsChanged(QObject* sender)
{
    orderFrontRotationPanel(sender);
    // Moving a repeat control is taken as a wish to see the generator. The layer is enabled before
    // the change is reported, because a disabled generator is not drawn at all.
    generatorShowIfNecessary();
    generatorLayerChanged(sender);
}

void TessamoCamView::generatorShowIfNecessary()
{
    if (CoreVerify(mOpGenShapeCtrl != nullptr))
        mOpGenShapeCtrl->setLayerEnabled(true);
}

void TessamoCamView::dividerShowIfNecessary()
{
    if (CoreVerify(mDividerGroupBox != nullptr))
        mDividerGroupBox->layerShowIfNecessary();
}

// Both mask controllers report here, and the sender decides which mask changed: the one that
// shapes the whole picture or the one inside the pixel processor. A sender that is neither is
// ignored.
void TessamoCamView::maskContextChanged(QObject* sender)
{
    if (IsMask(sender, mImageMaskInstance))
        imageMaskChanged(sender);
    else if (IsMask(sender, mVideoMaskReference))
        videoMaskChanged(sender);
}

// ---- Resets ----

void TessamoCamView::resetBoxControls(QObject* box)
{
    if (IsMask(box, mImageMaskInstance))
        imageMaskControlsReset(box);
    else if (IsMask(box, mVideoMaskReference))
        cameraMaskControlsReset(box);
    else if (IsOutlet(box, mDividerGroupBox))
        dividerControlsReset(box);
    else if (IsOutlet(box, mBackgroundGroupBox))
        backgroundControlsReset(box);
    else if (IsOutlet(box, mHalftoneGroupBox))
        halftoneControlsReset(box);
    else if (IsOutlet(box, mCameraGroupBox))
        cameraLumaControlsReset(box);
    else if (IsOutlet(box, mOpGenShapeCtrl))
        generatorControlsReset(box);
}

// The sender is not used here or in the other resets below: each acts on its own outlet, so they
// can also be called directly, without going through resetBoxControls.
void TessamoCamView::dividerControlsReset(QObject*)
{
    if (CoreVerify(mDividerGroupBox != nullptr))
        mDividerGroupBox->resetAllControls();
}

void TessamoCamView::backgroundControlsReset(QObject*)
{
    if (CoreVerify(mBackgroundGroupBox != nullptr))
        mBackgroundGroupBox->resetAllControls();
}

void TessamoCamView::halftoneControlsReset(QObject*)
{
    if (CoreVerify(mHalftoneGroupBox != nullptr))
        mHalftoneGroupBox->resetAllControls();
}

void TessamoCamView::generatorControlsReset(QObject*)
{
    if (CoreVerify(mOpGenShapeCtrl != nullptr))
        mOpGenShapeCtrl->resetAllControls();
}

void TessamoCamView::cameraLumaControlsReset(QObject*)
{
    if (CoreVerify(mCameraGroupBox != nullptr))
        mCameraGroupBox->resetAllControls();
}

// Resets the mask controller only. The camera box has its own reset in cameraLumaControlsReset,
// and neither method touches the other's controls.
void TessamoCamView::cameraMaskControlsReset(QObject*)
{
    if (CoreVerify(mVideoMaskReference != nullptr))
        mVideoMaskReference->maskControlsReset();
}

void TessamoCamView::imageMaskControlsReset(QObject*)
{
    if (CoreVerify(mImageMaskInstance != nullptr))
        mImageMaskInstance->maskControlsReset();
}

// ---- Control setters ----

void TessamoCamView::setControlTypeValue_typeValue_withPerformAction(QObject* control, int value,
                                                                     bool performAction)
{
    setControlIntValue_intValue_withPerformAction(control, value, performAction);
}

void TessamoCamView::setControlIntValue_intValue_withPerformAction(QObject* control, int value,
                                                                   bool performAction)
{
    auto* target = qobject_cast<NSControl*>(control);
    if (!CoreVerify(target != nullptr))
        return;
    target->setIntValue(value);
    // The value is set first so that the action's handler reads the new one. Without performAction
    // the control shows the new value, but its action is not sent from here.
    if (performAction)
        forwardControlActionFrom_sender(target, this);
}

void TessamoCamView::setControlFloatValue_floatValue_withPerformAction(QObject* control,
                                                                       float value,
                                                                       bool performAction)
{
    auto* target = qobject_cast<NSControl*>(control);
    if (!CoreVerify(target != nullptr))
        return;
    // Same steps as the integer setter, with the value kept as a float; the integer one would lose
    // the fraction of a setting such as 0.35.
    target->setFloatValue(value);
    if (performAction)
        forwardControlActionFrom_sender(target, this);
}

void TessamoCamView::addControlFloatValue_floatValue_withPerformAction(QObject* control,
                                                                       float value,
                                                                       bool performAction)
{
    auto* target = qobject_cast<NSControl*>(control);
    if (!CoreVerify(target != nullptr))
        return;
    // Adds to what the control holds now: a control at 0.25 with a value of 0.5 is set to 0.75,
    // and a negative value lowers it. The sum is not limited here. The action is sent, if asked
    // for, by the setter called.
    setControlFloatValue_floatValue_withPerformAction(target, target->floatValue() + value,
                                                      performAction);
}

// Sends the control's own action to its own target, as if the user had moved it. The sender is the
// one given, and the setters above give this view, so a handler must not expect to receive the
// control.
void TessamoCamView::forwardControlActionFrom_sender(QObject* control, QObject* sender)
{
    auto* from = qobject_cast<NSControl*>(control);
    if (!CoreVerify(from != nullptr))
        return;
    (void)NSApplication::sharedApplication()->sendAction_to_from(from->action(), from->target(),
                                                                 sender);
}

// ---- Picture source and still picture ----

void TessamoCamView::videoSourceSet(int source)
{
    if (CoreVerify(mPictureSnapBox != nullptr))
        (void)mPictureSnapBox->setPictureSource(source);
}

// Switches the grabber to the source chosen in the box; the argument is ignored. The still source
// also hands over the stored picture, so that picture must be set before this is called.
void TessamoCamView::videoSourceChanged(QObject*)
{
    const int source = currentVideoSource();
    if (source == QNSViewForCamera::kFrozenSource) {
        // Has to come before the switch, while the grabber is still on the source whose picture is
        // being kept.
        cameraGrabToRecentImageWell(this);
        (void)mCameraGrabber.SetCameraSource(source);
    } else if (source == QNSViewForCamera::kStillSource) {
        // Chosen before any picture was taken from the well (the well shows its placeholder
        // from the start): the still source shows what the well shows rather than nothing.
        if (mCameraStillImage == nullptr)
            if (std::shared_ptr<NSImage> image = imageFromStillImageWell())
                setCameraStillImage(stillImageFittedToComposition(image));
        (void)mCameraGrabber.SetCameraSource(source, mCameraStillImage.get());
        // Equalisation levels come from the picture processed before: a new still picture
        // takes a second pass to equalise on its own histogram.
        if (mCameraGroupBox != nullptr && mCameraGroupBox->imageEqualize())
            updateVideoImageProcessing();
    } else {
        (void)mCameraGrabber.SetCameraSource(source);
    }
    // Runs for every source, so the new picture is processed with the current settings of the
    // camera box. For an equalised still picture this is the second pass.
    updateVideoImageProcessing();
    setDisplayNeedsRefresh();
}

// Gives null for a missing box, a missing well or an empty well alike. The picture is the well's
// own, not yet turned or scaled to the composition.
std::shared_ptr<NSImage> TessamoCamView::imageFromStillImageWell() const
{
    if (mPictureSnapBox == nullptr || mPictureSnapBox->stillInputView() == nullptr)
        return nullptr;
    return mPictureSnapBox->stillInputView()->image();
}

// The view keeps the still picture alive, while the grabber is given only a raw pointer to it in
// videoSourceChanged. After a replacement that method must run again to pass on the new pointer,
// as videoStillImageChanged does.
void TessamoCamView::setCameraStillImage(std::shared_ptr<NSImage> image)
{
    if (image != mCameraStillImage)
        mCameraStillImage = std::move(image);
}

bool TessamoCamView::isVideoSourceStillPicture() const
{
    // Asks the grabber and not the box: after a new choice in the box, the answer changes only
    // once videoSourceChanged has run.
    return mCameraGrabber.GetCameraSource() == QNSViewForCamera::kStillSource;
}

bool TessamoCamView::isDefaultStillPictureImage() const
{
    const std::shared_ptr<NSImage> image = imageFromStillImageWell();
    // An empty well counts as the default too, so true means that the user has not supplied a
    // picture.
    return image == nullptr || image->name() == kPlaceholderImageName;
}

// Brings a picture to the composition's size, turning it first if needed. With a composition of
// 1280 by 720 shown portrait, a 1080 by 1920 picture becomes 1920 by 1080 and is then fitted to
// 1280 by 720. A landscape picture is not turned. The result can be null, so callers that need a
// picture must test it.
std::shared_ptr<NSImage>
TessamoCamView::stillImageFittedToComposition(std::shared_ptr<NSImage> image) const
{
    if (mCompositionOrientationPortrait && isBitmapImageInPortraitOrientation(image.get())) {
        // The portrait composition is shown turned a quarter turn: an upright portrait picture
        // is turned back so that it stands upright on the screen.
        std::shared_ptr<NSImage> rotated =
            newBitmapImageRotatedByMultipleof90Degrees(image.get(), -90);
        // If the turn fails, the picture is used as it was: it lies on its side but is not lost.
        if (CoreVerify(rotated != nullptr))
            image = std::move(rotated);
    }
    const NSSize sizePixels{mCompositionSizePixels.width, mCompositionSizePixels.height};
    return bitmapImageWithImage(image.get(), sizePixels);
}

// Takes the picture from the well, fits it, stores it and makes the still source current. The
// first two steps can fail and come before anything is changed, so a failure leaves the source and
// the old picture in place.
void TessamoCamView::videoStillImageChanged(QObject*)
{
    std::shared_ptr<NSImage> newStillImage = imageFromStillImageWell();
    if (!CoreVerify(newStillImage != nullptr))
        return;
    std::shared_ptr<NSImage> fitted = stillImageFittedToComposition(std::move(newStillImage));
    // A picture that cannot be fitted (no composition yet, an empty picture) keeps the still
    // picture there was.
    if (!CoreVerify(fitted != nullptr))
        return;
    setCameraStillImage(std::move(fitted));
    // The box must say "still" before the call below, because videoSourceChanged takes the source
    // from the box and would otherwise switch to the former one.
    if (mPictureSnapBox != nullptr)
        (void)mPictureSnapBox->setPictureSource(QNSViewForCamera::kStillSource);
    videoSourceChanged(this);
}

void TessamoCamView::videoSourceOpenStillPictureURL(const QUrl& inStillPictureFileURL)
{
    // Only local files: a still picture is never fetched from elsewhere.
    if (!CoreVerify(inStillPictureFileURL.isLocalFile()))
        return;
    // The file is read whole before it is decoded (and decoding is held to the picture
    // allocation limit): a file larger than any picture the limit lets through is refused
    // before it is read.
    const QFileInfo file(inStillPictureFileURL.toLocalFile());
    // QFileInfo gives size 0 for a file that does not exist, so a wrong path passes this test and
    // is caught by the load that follows.
    if (!CoreVerify(file.size() <= kStillPictureFileLimit))
        return;
    std::shared_ptr<NSImage> newImage = NSImage::imageWithContentsOfFile(file.filePath());
    if (!CoreVerify(newImage != nullptr))
        return;
    // Tested before the well is touched: without a well, videoStillImageChanged would have nowhere
    // to read the picture from.
    if (!CoreVerify(mPictureSnapBox != nullptr && mPictureSnapBox->stillInputView() != nullptr))
        return;
    mPictureSnapBox->stillInputView()->setImage(std::move(newImage));
    // Called directly after the well is filled, so that the new picture goes through the same
    // fitting and source switch as any other.
    videoStillImageChanged(this);
}

// Like opening a file, but the picture is looked up by name. An unknown name leaves the well and
// the source unchanged.
void TessamoCamView::cameraSetSourceImageNamed(const QString& name)
{
    std::shared_ptr<NSImage> image = NSImage::imageNamed(name);
    if (!CoreVerify(image != nullptr))
        return;
    if (!CoreVerify(mPictureSnapBox != nullptr && mPictureSnapBox->stillInputView() != nullptr))
        return;
    mPictureSnapBox->stillInputView()->setImage(std::move(image));
    videoStillImageChanged(this);
}

void TessamoCamView::backgroundOpenStillPictureURL(const QUrl& url)
{
    if (CoreVerify(mBackgroundGroupBox != nullptr))
        mBackgroundGroupBox->backgroundOpenStillPictureURL(url);
}

// ---- Colour scheme ----

void TessamoCamView::takeColorSchemeFrom(QObject* source)
{
    const auto* colorizer = qobject_cast<const NSUIColorizer*>(source);
    if (!CoreVerify(colorizer != nullptr))
        return;
    using enum ParamHolder;
    const auto well = [this](ParamHolder holder, const char* outlet) {
        // Wells are looked up by outlet name as text, which the compiler cannot check. A name that
        // is not found, or a control that is not a colour well, gives null and is skipped without
        // a report, so renaming an outlet means changing its string here.
        return qobject_cast<NSColorWell*>(paramControlOf(holder, outlet));
    };

    const NSColor dominantColor = colorizer->dominantColor();
    if (CoreVerify(!dominantColor.isNil())) {
        // The background takes the scheme's colour with its alpha. The divider's well keeps the
        // alpha it had, so a see-through divider stays see-through under a new scheme.
        if (NSColorWell* w = well(Background, "mBackgroundColorWell"))
            w->setColor(dominantColor);
        if (NSColorWell* w = well(Divider, "mDividerLColorWell"))
            setColorPreserveAlpha(w, dominantColor);
    }
    const NSColor secondaryColor = colorizer->secondaryColor();
    if (CoreVerify(!secondaryColor.isNil())) {
        // The camera tint takes the colour whole. Its alpha plays no part in the picture
        // processing, as packTintColor packs only red, green and blue.
        if (NSColorWell* w = well(Camera, "mVideoTintColorWell"))
            w->setColor(secondaryColor);
        for (auto [holder, outlet] : {std::pair{Generator, "mOpGenFillColorWell"},
                                      std::pair{Halftone, "mHalftoneFillColorWell"},
                                      std::pair{Divider, "mDividerRColorWell"}})
            if (NSColorWell* w = well(holder, outlet))
                setColorPreserveAlpha(w, secondaryColor);
    }
    // The highlight colour goes to the strokes of halftone and generator, whose fills took the
    // secondary colour above. Both kinds of well keep their own alpha.
    const NSColor highlightColor = colorizer->highlightColor();
    if (CoreVerify(!highlightColor.isNil())) {
        for (auto [holder, outlet] : {std::pair{Halftone, "mHalftoneStrokeColorWell"},
                                      std::pair{Generator, "mOpGenStrokeColorWell"}})
            if (NSColorWell* w = well(holder, outlet))
                setColorPreserveAlpha(w, highlightColor);
    }
    // Reported once, after all the wells are set, so the layers are not updated with a mix of old
    // and new colours. Both calls are made even if some colour was nil.
    cameraLayerChanged(this);
    generatorLayerChanged(this);
}

// The selector itself tells the presets browser which design was picked. Without an application
// controller, or while it has no browser, the choice is reported and dropped.
void TessamoCamView::menuPresetSelected(const SEL& selector)
{
    TSPresetsBrowserOutlet* browser =
        mAppController != nullptr ? mAppController->browsePresetsPanel() : nullptr;
    if (CoreVerify(browser != nullptr))
        browser->menuSelectedDesignWithSelector(selector);
}
