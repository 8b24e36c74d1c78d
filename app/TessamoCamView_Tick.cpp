// The grab loop, the camera tick and the snapshot roads of the camera view.
#include "app/TessamoCamView.h"

#include "app/TSSnapshotSaver.h"

#include "Carbon/Timer.h"
#include "CocoaX/NSBitmapImageRep_CGContext.h"
#include "CocoaX/NSBitmapImageRep_QuickSaveFile.h"
#include "CoreX/CoreMachDebug.h"
#include "QClasses/QPixMap.h"
#include "designs/NSUIDesignCodes.h"

#include "AppKit/NSImage.h"
#include "AppKit/NSPasteboard.h"

#include <cmath>

const double TessamoCamView::kCameraTickInterval = static_cast<double>(1.0f / 30.0f);
const char* const TessamoCamView::kQuickSaveNameFormat = "Tessamo %04d";

namespace {

double SystemMicroseconds()
{
    UnsignedWide t{};
    Microseconds(&t);
    return static_cast<double>(t.hi) * 4294967296.0 + static_cast<double>(t.lo);
}

SInt16 TruncatedCoordinate(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<SInt16>(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

} // namespace

TessamoCamView::TessamoCamView(NSRect frame, QWidget* parent, Clock clock)
    : NSView(frame, parent), mClock(clock ? std::move(clock) : Clock(SystemMicroseconds)),
      mTimeLastFrame(mClock()), mCameraMode(mClock)
{
    mSaver = std::make_unique<TSSnapshotSaver>(
        this, [this](bool saved) { handleSaveResult(saved); }, kMaxPendingSaves);
}

TessamoCamView::~TessamoCamView()
{
    stopTick();
    // Pictures already handed over are still written; their results are not delivered.
    mSaver.reset();
    mCameraGrabber.SetView(nullptr);
}

void TessamoCamView::stopTick()
{
    if (mTimer)
        mTimer->invalidate();
    mTimer = nullptr;
}

OSErr TessamoCamView::cameraBeginSequenceGrabWithRect(NSRect rect, bool portrait)
{
    const SInt16 top = TruncatedCoordinate(rect.origin.y);
    const SInt16 left = TruncatedCoordinate(rect.origin.x);
    const QClasses::QRect grabRect(
        top, left, TruncatedCoordinate(rect.origin.y + std::trunc(rect.size.height)),
        TruncatedCoordinate(rect.origin.x + std::trunc(rect.size.width)));

    mNonCameraAngleGlobal = 0;
    mCompositionAngleGlobal = 0;
    mCameraAngleGlobal = 0;
    mCompositionOrientationPortrait = portrait;
    mCameraGrabber.SetCameraFrameMode(portrait ? 1 : 0);

    OSErr err = mCameraGrabber.OpenInitialize(grabRect, k32ARGBPixelFormat, nullptr);
    CoreVerifyOSErr(err);
    mCameraGrabber.SetView(this);

    // Begin is idempotent: a tick left running by an earlier begin is stopped, never doubled.
    stopTick();

    cameraBroadcastStart();
    mTimer = NSTimer::scheduledTimerWithTimeInterval(kCameraTickInterval, this, SEL("cameraTimer:"),
                                                     QVariant(), true);
    if (!CoreVerify(mTimer != nullptr))
        return err;
    NSRunLoop* runLoop = NSRunLoop::currentRunLoop();
    runLoop->addTimer(mTimer, NSDefaultRunLoopMode);
    runLoop->addTimer(mTimer, NSModalPanelRunLoopMode);
    runLoop->addTimer(mTimer, NSEventTrackingRunLoopMode);

    // The rate chosen before a rebuild (end, then begin at a new size) stays; a view that
    // never had one runs at the default.
    setCameraFramesPerSec(mTimeFramesPerSec);
    mTimeLastFrame = 0;
    cameraRebuildFrameSize(grabRect, NSSize{rect.size.width, rect.size.height});

    if (mCameraGrabber.IsVideoChannelOpen() && mCameraGrabber.Component() != nullptr) {
        CoreVerifyOSErr(mCameraGrabber.StartRecord());
        cameraDeviceChanged();
    }
    cameraRecordingBegin();
    updateVideoImageProcessing();
    return err;
}

void TessamoCamView::cameraRebuildFrameSize(const QClasses::QRect& frame, NSSize viewSize)
{
    const int width = frame.Width();
    const int height = frame.Height();
    if (!mComposition.IsConstructed() || static_cast<int>(mComposition.Width()) != width ||
        static_cast<int>(mComposition.Height()) != height) {
        mComposition.Destruct();
        if (CoreVerify(width > 0 && height > 0 &&
                       mComposition.Construct(static_cast<std::uint32_t>(width),
                                              static_cast<std::uint32_t>(height),
                                              CoreGraphics::BitmapType_Device_ARGB)))
            mCompositionSizePixels =
                CGSize{static_cast<CGFloat>(width), static_cast<CGFloat>(height)};
        else
            mCompositionSizePixels = CGSize{0, 0};
    }
    if (mBackgroundGroupBox != nullptr)
        mBackgroundGroupBox->constructSize(
            Point{static_cast<SInt16>(height), static_cast<SInt16>(width)});
    (void)mHalftoneMaskContext.SetMaskDimensions(
        CGSize{static_cast<CGFloat>(width), static_cast<CGFloat>(height)});
    const CGSize view{std::trunc(viewSize.width), std::trunc(viewSize.height)};
    (void)mOpGenMaskContext.SetMaskDimensions(view);
    if (mImageMaskInstance != nullptr)
        mImageMaskInstance->setMaskDimensions(view);
    // The generator's cache is sized by the rect it is asked to draw; a new frame size redraws
    // it.
    mGeneratorLayerDirty = true;
    mGeneratorSampleSourceDirty = true;
    // The view shows the whole composition: turned in portrait, so it stands as tall as the
    // frame is wide.
    setFrameSize(displaySize());
    setHidden(false);
    setNeedsDisplay(true);
}

NSSize TessamoCamView::displaySize() const
{
    const CGSize s = mCompositionSizePixels;
    return mCompositionOrientationPortrait ? NSSize{s.height, s.width} : NSSize{s.width, s.height};
}

void TessamoCamView::cameraEndSequenceGrab()
{
    cameraBroadcastStop();
    stopTick();
    if (mCameraGrabber.IsVideoChannelOpen() && mCameraGrabber.Component() != nullptr)
        CoreVerifyOSErr(mCameraGrabber.StopRecord());
    cameraRecordingEnd();
    mCameraGrabber.Close();
}

void TessamoCamView::setCameraFramesPerSec(double framesPerSec)
{
    // Written so that NaN fails the test and takes the default.
    mTimeFramesPerSec =
        framesPerSec > 0 && framesPerSec <= kMaxFramesPerSec ? framesPerSec : kDefaultFramesPerSec;
}

void TessamoCamView::cameraTimer(QObject* /*timer*/)
{
    // Results of earlier saves first, so that a failed save has ended the mode before this
    // tick asks it for a picture.
    mSaver->deliverResults();

    if (TSCamWindowOutlet* window = camWindow()) {
        if (mCameraMode.SnapshotMode() == kCameraSnapshotTimed && mCameraMode.IsActive())
            window->showProgressMeter(mCameraMode.TimedPercentRemaining());
        else
            window->hideProgressMeter();
    }

    if (mCameraGrabber.Component() == nullptr) {
        displayIfNeeded();
        return;
    }

    const bool wasRecording =
        mCameraGrabber.IsVideoChannelOpen() && mCameraGrabber.Component() != nullptr;
    // Frames are asked for at ticks only. The wait is counted from the time the last frame was
    // due, and a frame due before the next tick is taken at this one, so that a rate below the
    // tick's keeps its average (24 a second is four frames in five ticks), instead of every
    // rate between 15 and 30 falling to one frame every other tick.
    const double period = 1000000.0 / mTimeFramesPerSec;
    const double tickMicroseconds = kCameraTickInterval * 1000000.0;
    const double readingBefore = now();
    const int framesWanted =
        readingBefore - mTimeLastFrame >= period - tickMicroseconds / 2 ? 1 : 0;

    (void)mCameraGrabber.FlushIdle(framesWanted);

    bool takePicture = false;
    const int framesGrabbed = mCameraGrabber.FramesGrabbedCount();
    if (framesWanted <= framesGrabbed) {
        takePicture = mCameraMode.ShouldTakePictureNow(mCameraGrabber.IsActionCamEndOfSet(),
                                                       mCameraGrabber.IsActionCam());
        cameraBroadcastFrame();
    }
    if (framesGrabbed != 0) {
        // On schedule: the next frame is due one period after this one was. After a gap (the
        // first frame, a camera that paused, a slow tick) the schedule starts again from now
        // rather than catching up with a burst.
        const double reading = now();
        mTimeLastFrame =
            reading - (mTimeLastFrame + period) < period ? mTimeLastFrame + period : reading;
    }

    const bool isRecording =
        mCameraGrabber.IsVideoChannelOpen() && mCameraGrabber.Component() != nullptr;
    if (isRecording != wasRecording) {
        if (isRecording)
            cameraRecordingBegin();
        if (wasRecording)
            cameraRecordingEnd();
        cameraDeviceChanged();
    }

    displayIfNeeded();

    if (takePicture)
        quickImageGrab(mTimer);
}

void TessamoCamView::cameraBroadcastFrame()
{
    if (mBroadcastControl != nullptr && mComposition.IsConstructed())
        mBroadcastControl->broadcastFrame(mComposition);
}

void TessamoCamView::cameraRecordSequenceGrabFrame(QGWorld& world)
{
    if (!mCameraGrabber.IsFrameBufferConstructed())
        return;
    if (!CoreVerify(world.Construct(mCameraGrabber.FrameBuffer())))
        return;
    QPixMap_Resize_ARGB32_Bilinear(world.GetPixMapHandle(),
                                   mCameraGrabber.FrameBuffer().GetPixMapHandle());
}

void TessamoCamView::cameraRestoreSequenceGrabFrame(QGWorld& world)
{
    if (!world.IsConstructed())
        return;
    if (!CoreVerify(mCameraGrabber.IsFrameBufferConstructed()))
        return;
    QPixMap_Resize_ARGB32_Bilinear(mCameraGrabber.FrameBuffer().GetPixMapHandle(),
                                   world.GetPixMapHandle());
    updateVideoImageProcessing();
}

int TessamoCamView::cameraSetMirrorType(int mirrorType)
{
    const int previous = mCameraGrabber.GetCameraMirror();
    mCameraGrabber.SetCameraMirror(mirrorType);
    updateVideoImageProcessing();
    return previous;
}

void TessamoCamView::cameraSwitchToNextDevice(QObject*)
{
    (void)mCameraGrabber.UseNextCamera();
    cameraDeviceChanged();
}

void TessamoCamView::cameraSwitchToPrevDevice(QObject*)
{
    (void)mCameraGrabber.UsePrevCamera();
    cameraDeviceChanged();
}

void TessamoCamView::cameraMenuSelect(const QVariant& menuItem)
{
    if (mCamMenuController != nullptr &&
        mCamMenuController->changeCameraGrabberDevice(mCameraGrabber, menuItem))
        cameraDeviceChanged();
}

void TessamoCamView::cameraDeviceChanged()
{
    if (mCamMenuController != nullptr)
        mCamMenuController->updateForCameraGrabber(mCameraGrabber);
}

void TessamoCamView::cameraDumpDeviceInputNames(QObject*)
{
    mCameraGrabber.DumpDeviceInputNames();
}

int TessamoCamView::actionCamGeometry() const
{
    return static_cast<int>(mCameraGrabber.GetActionCamGeometry());
}

void TessamoCamView::setActionCamGeometry(int geometry)
{
    mCameraGrabber.SetActionCamGeometry(static_cast<QActionCamGeometry>(geometry));
    updateVideoImageProcessing();
}

void TessamoCamView::clearActionCam(QObject*)
{
    mCameraGrabber.ClearActionCam();
    updateVideoImageProcessing();
}

// ---- Snapshots ----

std::shared_ptr<NSBitmapImageRepFreeData> TessamoCamView::cameraGrabBitmapRepresentation()
{
    if (!mComposition.IsConstructed())
        return nullptr;
    return NSBitmapImageRepFreeData::bitmapWithContext(&mComposition);
}

void TessamoCamView::quickImageGrab(QObject*)
{
    const std::shared_ptr<NSBitmapImageRepFreeData> bitmapImageRep =
        cameraGrabBitmapRepresentation();
    if (!CoreVerify(bitmapImageRep != nullptr))
        return;
    if (mSaver->save(bitmapImageRep, kQuickSaveNameFormat))
        mSaveFailureReported = false;
    updateVideoRecentImageWell(bitmapImageRep);
}

void TessamoCamView::handleSaveResult(bool saved)
{
    emit snapshotSaved(saved);
    if (saved || mSaveFailureReported)
        return;
    mSaveFailureReported = true;
    // A mode that saves on every tick would otherwise fail (and log) on every tick until the
    // user changes it.
    if (mCameraMode.IsActive()) {
        mCameraMode.ModeEndsNow();
        CoreMachDebugLog("Snapshot mode ended: the snapshot could not be saved.\n");
    } else {
        CoreMachDebugLog("The snapshot could not be saved.\n");
    }
}

void TessamoCamView::waitForSnapshotSaves()
{
    mSaver->waitUntilIdle();
}

void TessamoCamView::cameraGrabToRecentImageWell(QObject*)
{
    updateVideoRecentImageWell(cameraGrabBitmapRepresentation());
}

void TessamoCamView::updateVideoRecentImageWell(const std::shared_ptr<NSBitmapImageRep>& rep)
{
    if (rep == nullptr || mPictureSnapBox == nullptr)
        return;
    auto newImage = std::make_shared<NSImage>();
    newImage->addRepresentation(rep);
    mPictureSnapBox->setRecentImage(std::move(newImage));
}

void TessamoCamView::copyDesignToClipboard(QObject*)
{
    const std::shared_ptr<NSBitmapImageRepFreeData> rep = cameraGrabBitmapRepresentation();
    copyToPasteboardBitmapRep(rep.get(), currentSettingsDictionaryScript(),
                              NSPasteboard::generalPasteboard());
    updateVideoRecentImageWell(rep);
}

void TessamoCamView::copyCodesToClipboard(QObject*)
{
    copyToPasteboardBitmapRep(nullptr, currentSettingsDictionaryScript(),
                              NSPasteboard::generalPasteboard());
}

void TessamoCamView::copyToPasteboardBitmapRep(const NSBitmapImageRep* rep,
                                               const QString& designCodes, NSPasteboard* pboard)
{
    if (!CoreVerify(pboard != nullptr))
        return;
    // Only the types that get data are declared, so that a reader never finds a type it cannot
    // read. Text goes as UTF-8, which every design code can be written in.
    QByteArray tiff;
    if (rep != nullptr) {
        const NSData data = rep->TIFFRepresentation();
        if (CoreVerify(data.length() > 0))
            tiff = QByteArray(reinterpret_cast<const char*>(data.bytes()),
                              static_cast<qsizetype>(data.length()));
    }
    QStringList types;
    if (!tiff.isEmpty())
        types << NSTIFFPboardType;
    if (!designCodes.isNull())
        types << NSStringPboardType;
    if (types.isEmpty())
        return;
    pboard->declareTypes(types, nullptr);
    if (!tiff.isEmpty())
        CoreVerify(pboard->setData(tiff, NSTIFFPboardType));
    if (!designCodes.isNull())
        CoreVerify(pboard->setString(designCodes, NSStringPboardType));
}
