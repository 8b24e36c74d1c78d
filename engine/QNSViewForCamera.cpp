/*
 * Feeds camera frames or a still picture through the image operators and asks the view to redraw.
 * Idle calls deliver frames to OnThisDataProc, which fills the frame buffer directly or through
 * the action sampler; Reprocess then picks a transform, and ApplyOperatorsToCurrentSource writes
 * the result to mCurrentImage. Two flags link these steps: mfDirtySourceData says that new pixels
 * arrived, and mfFrameBufferMirrored says that a pass has left the frame buffer reversed. Nothing
 * is drawn until the buffers have been opened and the pyramid has been built for the source's
 * size.
 */
#include "engine/QNSViewForCamera.h"

#include "CocoaX/NSImage_QGWorld.h"
#include "CoreX/CoreMachDebug.h"
#include "QClasses/QSGDeviceList.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Reverses every row of a 32-bit world, undoing (or redoing) an in-place left-right mirror.
void MirrorRowsInPlace(const QGWorld& world)
{
    PixMapHandle pm = world.GetPixMapHandle();
    if (pm == nullptr)
        return;
    if (!world.IsConstructed())
        return;
    const QClasses::QRect bounds = world.Bounds();
    const int width = bounds.Width();
    for (int y = 0; y < bounds.Height(); ++y) {
        // Steps by the row bytes, not by the width, because rows may be padded.
        auto* row = reinterpret_cast<std::uint32_t*>(
            GetPixBaseAddr(pm) + static_cast<std::ptrdiff_t>(y) * GetPixRowBytes(pm));
        std::reverse(row, row + width);
    }
}

std::string PascalText(const unsigned char* text)
{
    // The first byte is the length and the text follows it without relying on a terminating zero.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

} // namespace

QNSViewForCamera::QNSViewForCamera()
{
    (void)SetCameraSource(kLiveSource);
    SetColorTint(0);
    SetCameraFrameMode(0);
    mMirrorType = 1;
    // Same rule as in SetCameraMirror for mirror 1, which is set directly above.
    mActionSampler.SetMirrorImage(IsCameraSource());
}

QNSViewForCamera::~QNSViewForCamera() = default;

// Chooses the transform for pixels that no pass has mirrored yet. A still picture is flipped
// whatever the mirror setting.
QPixTransform QNSViewForCamera::FreshDataTransform(CamSourceType source, CamMirrorType mirror)
{
    if (source == kStillSource)
        return kQPixTransform_Flip;
    if (mirror == 1 || mirror == 2)
        return static_cast<QPixTransform>(mirror);
    return kQPixTransform_Flip;
}

// Chooses the transform for a buffer that already holds a mirror. It never answers the in-place
// mirror, since a second reversal would undo the first.
QPixTransform QNSViewForCamera::RerunTransform(CamSourceType source, CamMirrorType mirror)
{
    return source != kStillSource && mirror == 2 ? kQPixTransform_Direct : kQPixTransform_Flip;
}

QPixTransform QNSViewForCamera::UseImageTransform(TransformBuffer buffer) const
{
    if (mCameraSource == kStillSource)
        return kQPixTransform_Flip;
    if (mMirrorType == 2)
        return kQPixTransform_Direct;
    // With mirror 1, only buffer values with the lowest bit set get the in-place mirror; the
    // others are just flipped.
    if (mMirrorType == 1)
        return (buffer & 1) != 0 ? kQPixTransform_FlipMirrorInPlace : kQPixTransform_Flip;
    return kQPixTransform_Flip;
}

void QNSViewForCamera::Reprocess(bool freshData)
{
    // A still source leaves the flag alone, because its passes read mStillImage and the frame
    // buffer stays as it was.
    if (!freshData && IsCameraSource() && mfFrameBufferMirrored) {
        // The buffer holds an earlier pass's in-place mirror. Processing it again by the
        // re-run rule would show the mirror of that time: a frozen frame mirrored before a
        // change to "upside down" or "none" would stay mirrored (or be mirrored twice).
        // Restoring the camera's own rows and processing as fresh data shows the current
        // mirror setting exactly once.
        MirrorRowsInPlace(mGWorld);
        mfFrameBufferMirrored = false;
    }
    ApplyOperatorsToCurrentSource(mfFrameBufferMirrored
                                      ? RerunTransform(mCameraSource, mMirrorType)
                                      : FreshDataTransform(mCameraSource, mMirrorType));
}

void QNSViewForCamera::ApplyOperatorsToCurrentSource(QPixTransform transform)
{
    const QGWorld& source = IsCameraSource() ? mGWorld : mStillImage;
    // The pass mirrors the buffer in place only when it runs: every picture present and the
    // pyramid built for the source's size.
    // Before any open, or with a frame too small for a pyramid (under 2 pixels), a world is
    // missing: the pass then logs and draws nothing, and nothing is mirrored.
    bool passRuns = source.IsConstructed() && mCurrentImage.IsConstructed() &&
                    mPixMappier.mHalfWorld.IsConstructed();
    if (passRuns) {
        const QClasses::QRect bounds = source.Bounds();
        const QClasses::QRect half = mPixMappier.mHalfWorld.Bounds();
        // The halves are truncated like the division here: a 641 x 480 source needs a half world
        // of 320 x 240.
        passRuns = half.Width() == bounds.Width() / 2 && half.Height() == bounds.Height() / 2;
    }
    mPixMappier.ApplyOperators(mCurrentImage.GetPixMapHandle(), source.GetPixMapHandle(),
                               transform);
    // Toggled, not set, because reversing the rows twice restores them. A still source is
    // excluded, since the flag describes the frame buffer only.
    if (transform == kQPixTransform_FlipMirrorInPlace && IsCameraSource() && passRuns)
        mfFrameBufferMirrored = !mfFrameBufferMirrored;
    if (mCameraView != nullptr)
        mCameraView->setNeedsDisplay(true);
}

OSErr QNSViewForCamera::OpenInitialize(const Rect& bounds, OSType pixelFormat,
                                       const InputIterator* input)
{
    // Must run first: the two worlds below are constructed from the frame buffer.
    const OSErr result = QCameraGrabber::OpenInitialize(bounds, pixelFormat, input);
    mfFrameBufferMirrored = false;
    if (CoreVerify(mGWorld.IsConstructed())) {
        CoreVerify(mCurrentImage.Construct(mGWorld));
        CoreVerify(mStillImage.Construct(mGWorld));
    }
    // Failures of the two extra worlds are reported, but the caller sees only the result of the
    // base class.
    return result;
}

OSErr QNSViewForCamera::BeginDecompressionSequence(const QImageDescription& cameraImageDesc,
                                                   const QClasses::QRect& cameraRect,
                                                   const QClasses::QRect& frameBufferRect)
{
    const OSErr result =
        QCameraGrabber::BeginDecompressionSequence(cameraImageDesc, cameraRect, frameBufferRect);
    OSErr err = noErr;
    // Success also covers buffers that were already there and fit, so samples from before are
    // cleared whenever a sequence begins. A sampler error does not change the answer, which stays
    // that of the base class.
    if ((err = CoreVerifyOSErr(mActionSampler.CreateFrameSampleBuffers(cameraImageDesc, cameraRect,
                                                                       mGWorld))) == noErr)
        mActionSampler.ClearFrameSampleBuffers();
    return result;
}

OSErr QNSViewForCamera::OnThisDataProc(SGChannel channel, Ptr in_data, SInt32 in_data_size,
                                       SInt32* offset, SInt32 channelRefCon, TimeValue time,
                                       SInt16 writeType)
{
    // ResetFrameCounters sets how many frames may pass. With an allowance of 1 and three frames
    // delivered, one is grabbed and two are counted as flushed and dropped.
    if (mGrabFrameCount <= 0) {
        ++mFramesFlushedCount;
        return noErr;
    }
    --mGrabFrameCount;
    ++mFramesGrabbedCount;
    OSErr result = noErr;
    if (IsActionCam()) {
        // A frame that fails to decode returns before the flags change: the frame buffer was not
        // touched, so its mirror state still holds.
        if ((result = CoreVerifyOSErr(result = mActionSampler.SampleNextFrameWithImageData(
                                          in_data, in_data_size))) != noErr)
            return result;
        CoreVerifyOSErr(result = mActionSampler.CompositeSamplesToFrame(mGWorld));
    } else {
        result = QCameraGrabber::OnThisDataProc(channel, in_data, in_data_size, offset,
                                                channelRefCon, time, writeType);
    }
    // The new pixels replaced any mirrored ones.
    mfFrameBufferMirrored = false;
    // Tells FlushIdle and SetCameraSource that there is something to process.
    mfDirtySourceData = true;
    return result;
}

void QNSViewForCamera::ResetFrameCounters(int allowance)
{
    mGrabFrameCount = allowance;
    mFramesGrabbedCount = 0;
    mFramesFlushedCount = 0;
}

// Lets up to n frames in, but unlike FlushIdle it neither checks the source nor processes the
// picture.
OSErr QNSViewForCamera::CallSuperclassIdle(int n)
{
    ResetFrameCounters(n);
    return Idle();
}

OSErr QNSViewForCamera::FlushIdle(int n)
{
    // Cleared before idling, so that finding it set afterwards means this call brought a frame.
    mfDirtySourceData = false;
    if (mCameraSource != kLiveSource)
        return noErr;
    ResetFrameCounters(n);
    const OSErr result = Idle();
    // Decided by the flag and not by the result, so a frame that arrived is shown even when idling
    // answers an error.
    if (mfDirtySourceData)
        Reprocess(true);
    return result;
}

bool QNSViewForCamera::SetCameraSource(CamSourceType source, const NSImage* picture)
{
    mfDirtySourceData = false;
    bool result = false;
    if (source == kStillSource) {
        mCameraSource = kStillSource;
        // Without a picture the source still changes to still, but nothing is processed and the
        // answer is false.
        if (picture == nullptr) {
            result = false;
        } else if (!CoreVerify(mStillImage.IsConstructed())) {
            result = false;
        } else {
            // Keeps remains of the previous picture from showing around or through the new one.
            CoreVerify(mStillImage.FillTransparentBlack());
            bool fChangedImage = false;
            CoreVerify(fChangedImage = copyToWorldWithAnyDimensions(picture, mStillImage));
            // Set even if the copy failed, so the view shows the cleared world and not the old
            // picture.
            mfDirtySourceData = true;
            result = fChangedImage;
        }
    } else if (source == kFrozenSource) {
        mCameraSource = kFrozenSource;
        // Lets one last frame in; after that FlushIdle turns away every source but the live one,
        // so the picture stands still.
        ResetFrameCounters(1);
        result = Idle() == noErr;
    } else if (mCameraSource != kLiveSource) {
        mCameraSource = kLiveSource;
        ResetFrameCounters(1);
        result = Idle() == noErr;
    }
    // Idling may succeed without delivering a frame; the existing buffer is then processed again
    // as old data.
    if (mfDirtySourceData)
        Reprocess(true);
    else if (result)
        Reprocess(false);
    return result;
}

void QNSViewForCamera::SetCameraMirror(CamMirrorType mirror)
{
    // Only stores the setting. It shows at the next pass, and the order of the tiles changes at
    // the next composite.
    mMirrorType = mirror;
    mActionSampler.SetMirrorImage(mirror == 1 && IsCameraSource());
}

CoreGeometry::size_2D QNSViewForCamera::GetDimensions() const
{
    // Before any open there is no frame buffer: (0, 0), reported.
    if (!CoreVerify(mGWorld.IsConstructed()))
        return CoreGeometry::size_2D(0, 0);
    const QClasses::QRect bounds = mGWorld.Bounds();
    return CoreGeometry::size_2D(static_cast<float>(bounds.Width()),
                                 static_cast<float>(bounds.Height()));
}

void QNSViewForCamera::SetColorTint(unsigned long tint)
{
    // Keeps the low 32 bits where unsigned long is wider.
    mPixMappier.mTintColor = static_cast<uint32_t>(tint);
}

void QNSViewForCamera::SetInvertLumaBrightnessContrastGamma(bool invert, float brightness,
                                                            float contrast, float gamma)
{
    mPixMappier.mInvertLuma = invert;
    mPixMappier.mBrightness = brightness;
    mPixMappier.mContrast = contrast;
    mPixMappier.mGamma = gamma;
}

void QNSViewForCamera::SetPosterizeBinsAlpha(PosterizeBins bins, PosterizeBins alphaBin)
{
    mPixMappier.mPosterizeBins = bins;
    mPixMappier.mPosterizeAlphaBin = alphaBin;
}

void QNSViewForCamera::SetVerticalHorizontalHold(float vertical, float horizontal)
{
    mPixMappier.SetVerticalHorizontalHold(vertical, horizontal);
}

void QNSViewForCamera::SetBlackLevelWhiteLevel(bool equalize, const Level& black,
                                               const Level& white)
{
    // Both normals are clamped to 0..1, so the levels stay within -64..255.
    const int blackLevel = static_cast<int>(std::trunc(128.0f * black.Value() - 64.0f));
    // White is a position between the black level and 255, so it cannot fall below black. Black 0
    // gives -64, and white 0.5 then gives -64 + 319 * 0.5 = 95.5, truncated to 95.
    const int whiteLevel = static_cast<int>(std::trunc(
        static_cast<float>(blackLevel) + static_cast<float>(255 - blackLevel) * white.Value()));
    mPixMappier.SetBlackLevelWhiteLevel(equalize, static_cast<unsigned>(blackLevel),
                                        static_cast<unsigned>(whiteLevel));
}

void QNSViewForCamera::UpdateApplicator()
{
    if (!mGWorld.IsConstructed())
        return;
    // Has to precede the pass, which needs a pyramid that matches the source's size.
    mPixMappier.ConstructForSurface(mGWorld.GetPixMapHandle());
    // The frame buffer's pixels are not new, so a mirror left in them is undone first.
    Reprocess(false);
}

void QNSViewForCamera::RecompositeAndReprocess()
{
    // A refused composite leaves the buffer (and any mirror in it) as it was.
    const bool rebuilt = CoreVerifyOSErr(mActionSampler.CompositeSamplesToFrame(mGWorld)) == noErr;
    if (rebuilt)
        mfFrameBufferMirrored = false;
    // A rebuilt composite counts as fresh data; after a refusal the old buffer is processed again.
    Reprocess(rebuilt);
}

void QNSViewForCamera::SetActionCamGeometry(QActionCamGeometry geometry)
{
    mActionSampler.SetActionCamGeometry(geometry);
    // The kept samples are laid out again at once, without waiting for the next camera frame.
    RecompositeAndReprocess();
}

void QNSViewForCamera::ClearActionCam()
{
    mActionSampler.ClearFrameSampleBuffers();
    RecompositeAndReprocess();
}

PixMapHandle QNSViewForCamera::GetCameraImage(CamImageType type) const
{
    // A missing processed picture answers null silently, while a missing pyramid level is also
    // reported below.
    if (type == 0)
        return mCurrentImage.IsConstructed() ? mCurrentImage.GetPixMapHandle() : nullptr;
    // The default for every type other than 0 to 3.
    const QGWorld* world = &mPixMappier.mSixteenthWorld;
    const char* expression = " code : hPixMap = mPixMappier.mSixteenthWorld.GetPixMap()";
    if (type == 1) {
        world = &mPixMappier.mHalfWorld;
        expression = " code : hPixMap = mPixMappier.mHalfWorld.GetPixMap()";
    } else if (type == 2) {
        world = &mPixMappier.mQuarterWorld;
        expression = " code : hPixMap = mPixMappier.mQuarterWorld.GetPixMap()";
    } else if (type == 3) {
        world = &mPixMappier.mEighthWorld;
        expression = " code : hPixMap = mPixMappier.mEighthWorld.GetPixMap()";
    }
    PixMapHandle hPixMap = world->IsConstructed() ? world->GetPixMapHandle() : nullptr;
    ::CoreX::Detail::VerifyCheck(hPixMap != nullptr, __func__, __FILE__, __LINE__, expression);
    return hPixMap;
}

void QNSViewForCamera::DumpDeviceInputNames()
{
    QSGDeviceList deviceList;
    const SInt32 selectionFlags = 4;
    // Without the list there is nothing to print, so the error is logged and the dump ends.
    if (CoreVerifyOSErr(GetChannelDeviceList(mVideoChannel, selectionFlags, deviceList)) != noErr)
        return;
    SInt16 deviceCount = 0;
    if (!CoreVerify(deviceList.GetDeviceNameCount(deviceCount)))
        return;
    for (SInt16 deviceIndex = 0; deviceIndex < deviceCount; ++deviceIndex) {
        Str63 deviceName{};
        // A device whose name cannot be read is skipped together with its inputs.
        if (!CoreVerify(deviceList.GetDeviceName(deviceName, deviceIndex)))
            continue;
        CoreMachDebugLog("QNSViewForCamera::DumpDeviceInputNames deviceName:%s\n",
                         PascalText(deviceName).c_str());
        SInt16 inputCount = 0;
        // Not wrapped in a verify call, so a device that gives no input count is passed over
        // without a report.
        if (!deviceList.GetDeviceInputNameCount(deviceIndex, inputCount))
            continue;
        for (SInt16 deviceInput = 0; deviceInput < inputCount; ++deviceInput) {
            Str63 deviceInputName{};
            if (!CoreVerify(
                    deviceList.GetDeviceInputName(deviceIndex, deviceInputName, deviceInput)))
                continue;
            CoreMachDebugLog("QNSViewForCamera::DumpDeviceInputNames deviceInput:%s\n",
                             PascalText(deviceInputName).c_str());
        }
    }
}
