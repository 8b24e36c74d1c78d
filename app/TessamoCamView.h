// The camera view: owns the camera source and the composition, runs the camera tick, composes
// the layer stack and takes the snapshots.
//
// The grab loop. cameraBeginSequenceGrabWithRect opens the camera and starts the tick, a precise
// repeating timer of 1/30 s; cameraEndSequenceGrab stops it and closes the camera. Both are
// idempotent: a begin while a tick runs stops the old tick first, so exactly one runs. Each tick
// updates the timed-snapshot meter, paces the frame grabbing to the chosen frame rate (a frame is
// wanted when 1 / rate seconds have passed since the last frame arrived, tested at ticks), lets
// the camera source grab and process a frame, asks the snapshot mode whether a picture is due,
// composes the frame when the view is marked (displayIfNeeded), then saves a due picture. With no
// camera open the tick only composes.
//
// The composition. The frame is composed in the tick, never in paintEvent: displayIfNeeded draws
// the layer stack into the composition bitmap (frame size, premultiplied ARGB) when the view is
// marked and not paint-locked, then asks Qt for a repaint; drawRect only copies the composition
// into the window, turned a quarter turn in portrait. Snapshots and the broadcast read the
// composition, so they are right while the window is hidden.
//
// Layer order, inside the picture mask's clip: background colour; divider when drawn
// underneath; generator stencil (stencil and underneath); background picture; generator
// (stencil or underneath); halftone and camera pair; generator drawn directly; divider on top.
//
// Snapshots are saved as the next numbered quick-save file by a background saver (the tick never
// waits for an encoder unless several pictures are already waiting); a failed save ends an
// active snapshot mode with one log line.
//
// Time is read from an injectable microsecond clock (the system's by default), shared with the
// snapshot mode. Main thread only.
#pragma once

#include "app/CameraMode.h"
#include "app/TessamoCamViewOutlets.h"

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSSlider.h"
#include "AppKit/NSTimer.h"
#include "AppKit/NSView.h"
#include "CocoaX/NSBitmapImageRep_CGContext.h"
#include "CocoaX/NSUIBigControlsView.h"
#include "CoreG/BitmapContext.h"
#include "CoreG/LayerContext.h"
#include "CoreG/MaskContext.h"
#include "QClasses/QGWorld.h"
#include "QClasses/QRect.h"
#include "engine/QNSViewForCamera.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class NSPasteboard;
class NSWindow;
class TSSnapshotSaver;

class TessamoCamView : public NSView, public QCameraSourceView {
    Q_OBJECT
public:
    using Clock = CameraMode::Clock;

    // The tick's interval: a float 1/30 widened to a double, 0.033333335 s.
    static const double kCameraTickInterval;
    // The frame rate that stands for any rate that is not above 0 or is above kMaxFramesPerSec.
    static constexpr double kDefaultFramesPerSec = 24;
    static constexpr double kMaxFramesPerSec = 30;
    // Snapshots waiting for the saver before a tick waits for the oldest to be written.
    static constexpr int kMaxPendingSaves = 4;
    // The quick-save name format.
    static const char* const kQuickSaveNameFormat; // "Tessamo %04d"
    // The largest still-picture file read: the picture allocation limit (1 GiB decoded).
    static constexpr qint64 kStillPictureFileLimit = qint64(1) << 30;

    // A null clock is the system's microsecond clock.
    explicit TessamoCamView(NSRect frame = NSRect{{0, 0}, {640, 480}}, QWidget* parent = nullptr,
                            Clock clock = Clock());
    ~TessamoCamView() override;

    // ---- Outlets (see TessamoCamViewOutlets.h) ----
    TSPictureSnapBoxOutlet* mPictureSnapBox = nullptr;
    TSBackgroundLayerCtrlOutlet* mBackgroundGroupBox = nullptr;
    TSDividerLayerCtrlOutlet* mDividerGroupBox = nullptr;
    TSCameraLayerCtrlOutlet* mCameraGroupBox = nullptr;
    TSMaskControllerOutlet* mVideoMaskReference = nullptr;
    TSHalftoneLayerCtrlOutlet* mHalftoneGroupBox = nullptr;
    TSShapeGeneratorCtrlOutlet* mOpGenShapeCtrl = nullptr;
    TSGeneratorModulatorOutlet* mOpGenModulatorController = nullptr;
    TSShapeRepeatsCtrlOutlet* mOpGenShapeRepeatsBox = nullptr;
    TSMaskControllerOutlet* mImageMaskInstance = nullptr;
    TSCamMenuControllerOutlet* mCamMenuController = nullptr;
    TSCamWindowOutlet* mAppWindow = nullptr;
    TSBroadcastOutlet* mBroadcastControl = nullptr;
    // The colour-scheme chooser (its scheme is a setting) and the colour-scheme group box.
    QPointer<QObject> mColorizer;
    TSLockOutlet* mColorizerLock = nullptr;
    TSLockOutlet* mColorSchemeGroupBox = nullptr;
    TSInspectorOutlet* mInspector = nullptr;
    TSUserSliderOutlet* mAttachedLinearSlider[6] = {};
    TSAppControllerOutlet* mAppController = nullptr;
    // The colour-scheme controls shown and hidden together (with mColorSchemeGroupBox, when it
    // is a view), and the box of the six user sliders.
    QPointer<NSSlider> mColorSchemeSlider;
    QPointer<NSView> mColorSchemeSwatch;
    QPointer<NSButton> mColorSchemeNext;
    QPointer<NSButton> mColorSchemePrev;
    QPointer<NSButton> mColorSchemeNextGroup;
    QPointer<NSButton> mColorSchemePrevGroup;
    QPointer<NSView> mCustomizeBox;
    // The overlay's big slider and rotation dial.
    QPointer<NSUIBigControlsView> mBigControlsView;

    // Checks the outlets the builder set (each missing one is logged), gives the camera mask
    // controller the pixel processor's mask, sets both masks' QuickDraw angle rule and binds the
    // settings tables. The builder calls it once, after setting every outlet.
    Q_INVOKABLE void awakeFromNib();
    // The window the view is in; a window that is not the camera window (or none) is logged
    // ("appWindow") and answered anyway.
    NSWindow* appWindow() const;

    // ---- Grab loop ----
    // Opens the camera for the rect (x, y, width, height; truncated to whole pixels) and starts
    // the tick; a tick already running is stopped first. Answers the camera's open error (0 for
    // success): a camera that cannot be opened leaves the tick running without one.
    OSErr cameraBeginSequenceGrabWithRect(NSRect rect, bool portrait);
    // Stops the tick and closes the camera; harmless when no grab runs.
    Q_INVOKABLE void cameraEndSequenceGrab();
    // Sizes the composition (frame size) and the masks (the halftone's to the frame, the
    // generator's and the picture mask's to the view size), and marks the sample source dirty.
    void cameraRebuildFrameSize(const QClasses::QRect& frame, NSSize viewSize);
    // One camera tick.
    Q_INVOKABLE void cameraTimer(QObject* timer);
    // Copies the current frame into `world` (built like the camera's frame buffer); nothing
    // without a frame buffer.
    void cameraRecordSequenceGrabFrame(QGWorld& world);
    // Scales `world` back into the camera's frame buffer and reprocesses it; nothing for an
    // empty world.
    void cameraRestoreSequenceGrabFrame(QGWorld& world);

    double cameraFramesPerSec() const { return mTimeFramesPerSec; }
    // A rate that is not above 0, is above 30 or is not a number becomes 24.
    void setCameraFramesPerSec(double framesPerSec);

    // 0 none, 1 horizontal, 2 vertical; answers the previous type.
    int cameraSetMirrorType(int mirrorType);
    Q_INVOKABLE void cameraSwitchToNextDevice(QObject* sender);
    Q_INVOKABLE void cameraSwitchToPrevDevice(QObject* sender);
    // The camera menu's action: applies the pick it keeps; the menu is rebuilt when it changed.
    Q_INVOKABLE void cameraMenuSelect(const QVariant& menuItem);
    void cameraDeviceChanged();
    Q_INVOKABLE void cameraDumpDeviceInputNames(QObject* sender);
    int actionCamGeometry() const;
    void setActionCamGeometry(int geometry);
    Q_INVOKABLE void clearActionCam(QObject* sender);

    // Hooks of the grab loop. cameraBroadcastFrame hands the composition to the broadcast
    // control, when one is connected, on every tick that makes a snapshot decision.
    void cameraBroadcastStart() {}
    void cameraBroadcastFrame();
    void cameraBroadcastStop() {}
    void cameraRecordingBegin() {}
    void cameraRecordingEnd() {}

    // ---- Snapshots ----
    // A bitmap holding a copy of the composition; null (reported) when there is none.
    std::shared_ptr<NSBitmapImageRepFreeData> cameraGrabBitmapRepresentation();
    // Saves the composed frame as the next numbered file (in the background) and shows it in
    // the recent-image well.
    Q_INVOKABLE void quickImageGrab(QObject* sender);
    Q_INVOKABLE void cameraGrabToRecentImageWell(QObject* sender);
    void updateVideoRecentImageWell(const std::shared_ptr<NSBitmapImageRep>& rep);
    // The picture and the design code to the clipboard.
    Q_INVOKABLE void copyDesignToClipboard(QObject* sender);
    // The design code alone.
    Q_INVOKABLE void copyCodesToClipboard(QObject* sender);
    // Declares and writes exactly what it is given: a picture as TIFF (which the pasteboard also
    // offers as PNG), design codes as UTF-8 text. Nothing is written when both are missing.
    void copyToPasteboardBitmapRep(const NSBitmapImageRep* rep, const QString& designCodes,
                                   NSPasteboard* pboard);
    Q_INVOKABLE void quickPDFGrab(QObject*) {}
    // Waits until every snapshot handed to the saver is written (and its result handled).
    void waitForSnapshotSaves();

    CameraMode& cameraMode() { return mCameraMode; }
    QNSViewForCamera& cameraGrabber() { return mCameraGrabber; }
    bool isGrabbing() const { return !mTimer.isNull(); }
    NSTimer* cameraTickTimer() const { return mTimer; }

    // ---- Composition ----
    // Marks the view: the next displayIfNeeded composes. (The camera source marks it after
    // every processed frame.)
    void setNeedsDisplay(bool needsDisplay) override;
    bool needsComposition() const { return mNeedsComposition; }
    // Composes the frame when marked and not paint-locked, then repaints.
    void displayIfNeeded() override;
    // Draws the layer stack into `context` over `rect`. With caching, the generator is drawn
    // through its cache.
    void drawRect_withContext_withCaching(NSRect rect, CGContextRef context, bool caching);
    // Copies the composition into the window (nothing while paint-locked).
    void drawRect(NSRect dirtyRect) override;
    bool isOpaque() const override { return false; }
    // The composition's pixel size and orientation.
    const CoreGraphics::BitmapContext& composition() const { return mComposition; }
    bool isCompositionPortrait() const { return mCompositionOrientationPortrait; }
    // The size the view takes in the window: the frame size, turned in portrait.
    NSSize displaySize() const;
    // Compositions made since the view was built.
    int compositionCount() const { return mCompositionCount; }
    // Times the generator layer was drawn (into its cache, its stencil or directly).
    int generatorDrawCount() const { return mGeneratorDrawCount; }

    // ---- Control groups and the big controls ----
    // The colour-scheme and the customise groups together.
    Q_INVOKABLE void showAllControls(bool show);
    // The colour-scheme group box, slider, swatch and its four stepping buttons.
    Q_INVOKABLE void showColorControls(bool show);
    // The customise box and the six user sliders.
    Q_INVOKABLE void showCustomizeControls(bool show);
    // The dial of the overlay for an angle slider (the overlay shown).
    Q_INVOKABLE void orderFrontRotationPanel(QObject* slider);
    // The overlay's big slider mirroring `slider`.
    Q_INVOKABLE void orderFrontBigSliderPanel(QObject* slider);
    // Hides the overlay and lets the dial's slider go.
    Q_INVOKABLE void hideBigSliderPanel(QObject* sender);

    // ---- Resets ----
    // The reset button of one box: the named reset of the box that sent it; other senders
    // change nothing.
    Q_INVOKABLE void resetBoxControls(QObject* box);
    Q_INVOKABLE void dividerControlsReset(QObject* sender);
    Q_INVOKABLE void backgroundControlsReset(QObject* sender);
    Q_INVOKABLE void halftoneControlsReset(QObject* sender);
    Q_INVOKABLE void generatorControlsReset(QObject* sender);
    Q_INVOKABLE void cameraLumaControlsReset(QObject* sender);
    Q_INVOKABLE void cameraMaskControlsReset(QObject* sender);
    Q_INVOKABLE void imageMaskControlsReset(QObject* sender);

    // ---- Control setters of the built-in designs ----
    // Each sets an NSControl's value (anything else is logged and left alone), then, when asked,
    // sends the control's action to its target with the view as sender, so that its box reports.
    Q_INVOKABLE void setControlTypeValue_typeValue_withPerformAction(QObject* control, int value,
                                                                     bool performAction);
    Q_INVOKABLE void setControlIntValue_intValue_withPerformAction(QObject* control, int value,
                                                                   bool performAction);
    Q_INVOKABLE void setControlFloatValue_floatValue_withPerformAction(QObject* control,
                                                                       float value,
                                                                       bool performAction);
    // Adds `value` to the control's present value.
    Q_INVOKABLE void addControlFloatValue_floatValue_withPerformAction(QObject* control,
                                                                       float value,
                                                                       bool performAction);
    // The control's action to its target, from `sender`, through the application.
    Q_INVOKABLE void forwardControlActionFrom_sender(QObject* control, QObject* sender);

    // ---- Picture source and still picture ----
    // Selects the picture box's source (0 still picture, 1 pause, 2 live).
    Q_INVOKABLE void videoSourceSet(int source);
    // The camera source follows the picture box: pause keeps the frame shown (and puts it in
    // the recent-image well), still picture shows cameraStillImage (taken from the still well
    // when there is none yet), live the camera.
    Q_INVOKABLE void videoSourceChanged(QObject* sender);
    // The still-input well's image; null when there is none.
    std::shared_ptr<NSImage> imageFromStillImageWell() const;
    std::shared_ptr<NSImage> cameraStillImage() const { return mCameraStillImage; }
    void setCameraStillImage(std::shared_ptr<NSImage> image);
    bool isVideoSourceStillPicture() const;
    // The still-input well is empty or shows the placeholder picture.
    bool isDefaultStillPictureImage() const;
    // The well's picture, turned upright for a portrait composition and fitted to the
    // composition's size, becomes the still picture, and the source the still picture. A well
    // without a picture is logged and changes nothing.
    Q_INVOKABLE void videoStillImageChanged(QObject* sender);
    // A local picture file into the still-input well, then videoStillImageChanged. A URL that
    // is not a local file, a file above kStillPictureFileLimit, or one that holds no picture
    // (decoded within the picture allocation limit), is logged and changes nothing.
    Q_INVOKABLE void videoSourceOpenStillPictureURL(const QUrl& url);
    // The application's picture of that name into the still-input well, as above.
    Q_INVOKABLE void cameraSetSourceImageNamed(const QString& name);
    Q_INVOKABLE void backgroundOpenStillPictureURL(const QUrl& url);

    // ---- Colour scheme and the design browser ----
    // Takes the three colours of a colour-scheme source (the colorizer): dominant to the
    // background and the divider's left well, secondary to the camera tint and the fill wells
    // and the divider's right well, highlight to the stroke wells. Wells with alpha keep their
    // alpha. A missing colour is logged and its wells left alone.
    Q_INVOKABLE void takeColorSchemeFrom(QObject* source);
    // Tells the design browser which built-in design was just applied.
    Q_INVOKABLE void menuPresetSelected(const SEL& selector);

    // Copies the camera box's picture settings into the pixel processor.
    Q_INVOKABLE void updateVideoImageProcessing();
    // The tint (red, green, blue 0..1, clamped; NaN as 0) packed as 0x00BBGGRR.
    static unsigned long packTintColor(const CoreGeometry::color_4D& tint);
    // A level from a box value, 1 - value clamped to 0..1, with NaN and negatives as 1.
    static float invertedLevel(float boxValue);

    int currentVideoSource() const;
    bool isCameraLiveInput() const { return currentVideoSource() == 2; }
    int currentGeneratorShape() const;
    int currentVideoResolution() const;
    int currentHalftoneScreenType() const;
    int currentVideoPosterizeBinCount() const;
    int currentVideoAlphaPosterizeBinValue() const;

    bool isGeneratorSampleSourceDirty() const { return mGeneratorSampleSourceDirty; }
    void setGeneratorSampleSourceDirty(bool dirty) { mGeneratorSampleSourceDirty = dirty; }
    bool isHalftoneLayerDirty() const { return mHalftoneLayerDirty; }
    void setHalftoneLayerDirty(bool dirty) { mHalftoneLayerDirty = dirty; }
    bool isGeneratorLayerDirty() const { return mGeneratorLayerDirty; }
    void setGeneratorLayerDirty(bool dirty) { mGeneratorLayerDirty = dirty; }
    bool isDividerLayerDirty() const { return mDividerLayerDirty; }
    void setDividerLayerDirty(bool dirty) { mDividerLayerDirty = dirty; }

    // ---- Paint lock ----
    // Bulk changes of the controls run under the lock: while it is held nothing is composed or
    // drawn, and releasing the last hold composes once.
    Q_INVOKABLE bool acquirePaintLock();
    Q_INVOKABLE bool releasePaintLock();
    Q_INVOKABLE bool paintLock() const { return mPaintLockCount > 0; }
    Q_INVOKABLE void setDisplayNeedsRefresh();
    Q_INVOKABLE void displayNeedsRefresh(QObject* sender);

    // ---- Change notifications from the boxes and masks ----
    // Each marks what changed and refreshes the view (nothing is composed while paint-locked).
    Q_INVOKABLE void cameraLayerChanged(QObject* sender);
    Q_INVOKABLE void backgroundLayerChanged(QObject* sender);
    Q_INVOKABLE void halftoneLayerChanged(QObject* sender);
    Q_INVOKABLE void halftoneCameraLayerChanged(QObject* sender);
    Q_INVOKABLE void generatorLayerChanged(QObject* sender);
    Q_INVOKABLE void generatorMaskChanged(QObject* sender);
    Q_INVOKABLE void dividerLayerChanged(QObject* sender);
    Q_INVOKABLE void imageMaskChanged(QObject* sender);
    Q_INVOKABLE void imageMaskControllerChanged(QObject* sender);
    Q_INVOKABLE void videoMaskChanged(QObject* sender);
    Q_INVOKABLE void videoMaskControllerChanged(QObject* sender);
    // A mask controller's notice: the picture mask's or the camera mask's change; others are
    // ignored.
    Q_INVOKABLE void maskContextChanged(QObject* sender);
    // The camera box's rotation moved: the dial shows it.
    Q_INVOKABLE void cameraRotationChanged(QObject* sender);
    // A camera box slider moved: the big linear slider panel takes it.
    Q_INVOKABLE void cameraSliderChanged(QObject* sender);
    Q_INVOKABLE void generatorShapeRepeatsChanged(QObject* sender);
    // Switches the generator (the divider) on when a control of it moved while it was off.
    void generatorShowIfNecessary();
    void dividerShowIfNecessary();
    // The camera mask brought up to date; a changed mask marks the sample source dirty.
    void updateVideoMask();
    // The camera tint back to black.
    Q_INVOKABLE void defaultVideoControls(QObject* sender);

    // ---- Settings ----
    // Binds every row of both settings tables to its control (the boxes' outlets, the mask
    // controllers' sliders, the colorizer and the view itself). Rows whose holder is missing
    // stay unbound and are skipped when writing and applying.
    void mapParamControls();
    // The settings dictionary of the controls: a design. Disabled halftone and generator write
    // only their refinement marker, a disabled divider its switch; includeAllParameters writes
    // everything.
    QVariantMap currentSettingsDictionary(bool includeAllParameters);
    // currentSettingsDictionary(false) as design-code text.
    QString currentSettingsDictionaryScript();
    // Applies a design: every box from its defaults, then the dictionary's values, under the
    // paint lock (one composition at the end) and the colour lock when the colours are locked.
    // Both locks are released on every path. An empty dictionary changes nothing. YES.
    bool setSettingsDictionary(const QVariantMap& settings);
    // Every box back to its defaults, the frame rate to 24 and the action sampler off; the
    // colour scheme, picture source and still picture stay.
    Q_INVOKABLE void resetAllControls(QObject* sender);
    // Detaches the six user sliders.
    void resetUserControlParams();
    // Attaches user slider `slider` to the slider bound to the settings name; a name without a
    // control, or bound to anything but a slider, attaches nothing (logged).
    void setUserSliderParam(int slider, const QString& paramName);
    // The colour controls are locked against designs.
    bool colorControlsLocked() const;
    // The control of a settings name: the view's tables, then the inspector's; null when none.
    QObject* controlFromParamName(const QString& paramName) const;

    // The view's own rows of the tables.
    Q_INVOKABLE QVariant writeOnlyParam() const { return QString(); }
    Q_INVOKABLE QVariant frameRateParam() const { return cameraFramesPerSec(); }
    Q_INVOKABLE void setFrameRateParam(const QVariant& value);
    Q_INVOKABLE QVariant actionCamParam() const { return actionCamGeometry(); }
    Q_INVOKABLE void setActionCamParam(const QVariant& value);
    Q_INVOKABLE void setUserControlParam0(const QVariant& value)
    {
        setUserSliderParam(0, value.toString());
    }
    Q_INVOKABLE void setUserControlParam1(const QVariant& value)
    {
        setUserSliderParam(1, value.toString());
    }
    Q_INVOKABLE void setUserControlParam2(const QVariant& value)
    {
        setUserSliderParam(2, value.toString());
    }
    Q_INVOKABLE void setUserControlParam3(const QVariant& value)
    {
        setUserSliderParam(3, value.toString());
    }
    Q_INVOKABLE void setUserControlParam4(const QVariant& value)
    {
        setUserSliderParam(4, value.toString());
    }
    Q_INVOKABLE void setUserControlParam5(const QVariant& value)
    {
        setUserSliderParam(5, value.toString());
    }

signals:
    // A snapshot was written (true) or could not be (false), with its path when known.
    void snapshotSaved(bool saved);

public:
    // Which object holds the control of a settings row.
    enum class ParamHolder {
        View,
        Colorizer,
        Background,
        CameraMask,
        Camera,
        Halftone,
        Generator,
        Divider,
        PictureMask
    };

private:
    QObject* paramControlOf(ParamHolder holder, const char* outlet) const;
    double now() const { return mClock(); }
    void stopTick();
    void handleSaveResult(bool saved);

    void drawBackgroundColor(CGContextRef context, const CoreGeometry::rect_2D& rect, bool caching);
    void drawBackgroundLayer(CGContextRef context, const CoreGeometry::rect_2D& rect);
    void drawDividerLayer(CGContextRef context, const CoreGeometry::rect_2D& rect);
    void drawRectGenerator(bool asStencil, int generatorShape, CGContextRef context,
                           const CoreGeometry::rect_2D& rect, bool caching);
    void drawGeneratorLayer(CGContextRef context, const CoreGeometry::rect_2D& rect,
                            bool cameraLive);
    void drawRectHalftone(bool halftoneEnabled, bool halftoneMasked, bool halftoneScreened,
                          CGContextRef context, const CoreGeometry::rect_2D& rect, bool caching);
    void drawHalftoneLayer(CGContextRef context, const CoreGeometry::rect_2D& rect, bool asMask,
                           bool cameraLive);
    void drawCameraLayer(CGContextRef context, const CoreGeometry::rect_2D& rect);
    bool clipToMask(CGContextRef context, CoreGraphics::MaskContext& mask);
    void composeFrame();

    Clock mClock;
    TSCamWindowOutlet* camWindow() const;
    // The picture turned upright for a portrait composition and fitted to the composition's
    // size; null when it cannot be (logged).
    std::shared_ptr<NSImage> stillImageFittedToComposition(std::shared_ptr<NSImage> image) const;
    void showControl(QWidget* control, bool show);

    QPointer<NSTimer> mTimer;
    double mTimeFramesPerSec = kDefaultFramesPerSec;
    double mTimeLastFrame = 0; // microseconds on mClock
    std::shared_ptr<NSImage> mCameraStillImage;
    QNSViewForCamera mCameraGrabber;
    bool mGeneratorSampleSourceDirty = false;
    bool mHalftoneLayerDirty = true;
    bool mGeneratorLayerDirty = true;
    bool mDividerLayerDirty = true;
    CoreGraphics::MaskContext mHalftoneMaskContext;
    CoreGraphics::MaskContext mOpGenMaskContext;
    CoreGraphics::LayerContext mOpGenLayerContext;
    long mPaintLockCount = 0;
    float mCameraAngleGlobal = 0;
    float mNonCameraAngleGlobal = 0;
    float mCompositionAngleGlobal = 0;
    CoreGraphics::BitmapContext mComposition;
    CGSize mCompositionSizePixels{0, 0};
    bool mCompositionOrientationPortrait = false;
    CameraMode mCameraMode;
    std::unique_ptr<TSSnapshotSaver> mSaver;

    bool mNeedsComposition = true;
    int mCompositionCount = 0;
    int mGeneratorDrawCount = 0;
    // A failed save has ended the snapshot mode; further failures of pictures already queued
    // are not logged again.
    bool mSaveFailureReported = false;
};
