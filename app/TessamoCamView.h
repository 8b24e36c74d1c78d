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
#include "AppKit/NSTimer.h"
#include "AppKit/NSView.h"
#include "CocoaX/NSBitmapImageRep_CGContext.h"
#include "CoreG/BitmapContext.h"
#include "CoreG/LayerContext.h"
#include "CoreG/MaskContext.h"
#include "QClasses/QGWorld.h"
#include "QClasses/QRect.h"
#include "engine/QNSViewForCamera.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QClipboard;
class QMimeData;
class TSSnapshotSaver;

// Text in a camera input's name that keeps it off the camera menu (the program's own broadcast).
extern const char* const NSUICamMenuController_CamExcluded; // "(Tessamo)"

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
    void cameraMenuSelect(const QVariant& menuItem);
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
    // Offers exactly what it is given: a picture as "image/tiff" and "image/png", design codes
    // as UTF-8 "text/plain". Nothing is offered when both are missing.
    void copyToPasteboardBitmapRep(const NSBitmapImageRep* rep, const QString& designCodes,
                                   QClipboard* board);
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
    // The camera mask brought up to date; a changed mask marks the sample source dirty.
    void updateVideoMask();
    // The camera tint back to black.
    Q_INVOKABLE void defaultVideoControls(QObject* sender);

    // ---- Settings ----
    // The view's own entries of a settings dictionary (design code): the refinement markers,
    // the version, and the action sampler's geometry and frame rate while it is on.
    QVariantMap currentSettingsDictionary(bool includeAllParameters);
    // currentSettingsDictionary(false) as design-code text.
    QString currentSettingsDictionaryScript();

signals:
    // A snapshot was written (true) or could not be (false), with its path when known.
    void snapshotSaved(bool saved);

private:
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
    QPointer<NSTimer> mTimer;
    double mTimeFramesPerSec = kDefaultFramesPerSec;
    double mTimeLastFrame = 0; // microseconds on mClock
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
