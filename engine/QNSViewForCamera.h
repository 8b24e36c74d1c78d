// The camera source of the camera view: the camera grabber plus everything the effects need.
//
// It chooses the picture the effects see (a still picture, a frozen camera frame or the live
// camera), mirrors camera pictures as asked, allows a number of frames per idle and counts the
// frames it took and refused, and runs the pixel processor from the current source into the
// processed full-resolution picture (and its pyramid) after every new frame or setting. With an
// action grid set, each grabbed frame goes to the action sampler, which rebuilds the frame buffer
// from its samples.
//
// Left-right mirroring is done in place in the frame buffer by the pass; the source remembers
// whether the buffer holds a mirrored frame, so reprocessing the same buffer after a change of
// settings or of the mirror shows the picture mirrored exactly as the current setting asks.
//
// Main thread only; frames arrive synchronously inside the idles it starts. Failures are reported
// through the verify log and the operation goes on.
#pragma once

#include "CoreG/CoreGeometry.h"
#include "QClasses/QCameraGrabber.h"
#include "engine/QActionSampler.h"
#include "engine/QPixMappier.h"

class NSImage;

using CamSourceType = int; // 0 still picture, 1 frozen camera frame, 2 live camera
using CamFrameMode = int;
using CamMirrorType = int; // 0 none, 1 left-right, 2 upside down
using CamImageType = int;  // 0 full, 1 half, 2 quarter, 3 eighth, other sixteenth
using TransformBuffer = int;

// What the camera source asks of the view that shows its picture.
class QCameraSourceView {
public:
    virtual ~QCameraSourceView() = default;
    virtual void setNeedsDisplay(bool needsDisplay) = 0;
};

class QNSViewForCamera : public QCameraGrabber {
public:
    enum : CamSourceType { kStillSource = 0, kFrozenSource = 1, kLiveSource = 2 };
    using Level = CoreGeometry::T_normal_value<CoreGeometry::T_clamped_value<float>>;

    QNSViewForCamera();
    ~QNSViewForCamera() override;
    QNSViewForCamera(const QNSViewForCamera&) = delete;
    QNSViewForCamera& operator=(const QNSViewForCamera&) = delete;

    OSErr OnThisDataProc(SGChannel channel, Ptr data, SInt32 length, SInt32* offset,
                         SInt32 channelRefCon, TimeValue time, SInt16 writeType) override;
    // The status texts are never drawn into the frame buffer of the camera source.
    void DrawCameraStatusInFrameBuffer(CameraStatus) override {}
    OSErr BeginDecompressionSequence(const QImageDescription& description,
                                     const QClasses::QRect& camera,
                                     const QClasses::QRect& frameBuffer) override;

    // Opens the camera and builds the processed and still pictures at the frame buffer's size.
    OSErr OpenInitialize(const Rect& bounds, OSType pixelFormat, const InputIterator* input);

    // Pixel-processor settings. Tint, levels, equalisation and holds act at the next pass;
    // gamma, brightness, contrast, invert and posterize after UpdateApplicator.
    void SetColorTint(unsigned long tint);
    void SetInvertLumaBrightnessContrastGamma(bool invert, float brightness, float contrast,
                                              float gamma);
    void SetPosterizeBinsAlpha(PosterizeBins bins, PosterizeBins alphaBin);
    void SetVerticalHorizontalHold(float vertical, float horizontal);
    // Black level truncate(128 x black - 64); white level black + (255 - black) x white.
    void SetBlackLevelWhiteLevel(bool equalize, const Level& black, const Level& white);
    // Rebuilds the colour table for the frame buffer and reprocesses the current picture.
    void UpdateApplicator();

    void SetCameraFrameMode(CamFrameMode mode) { mFrameMode = mode; }
    CamFrameMode GetCameraFrameMode() const { return mFrameMode; }
    void SetView(QCameraSourceView* view) { mCameraView = view; }
    // Takes effect at the next pass (UpdateApplicator reprocesses a frozen picture).
    void SetCameraMirror(CamMirrorType mirror);
    CamMirrorType GetCameraMirror() const { return mMirrorType; }
    CamSourceType GetCameraSource() const { return mCameraSource; }
    bool IsCameraSource() const { return mCameraSource != kStillSource; }
    bool IsMirroredImage() const { return mMirrorType != 0 && IsCameraSource(); }
    QPixTransform UseImageTransform(TransformBuffer buffer) const;
    CoreGeometry::size_2D GetDimensions() const;

    void SetGrabFrameCount(int count) { mGrabFrameCount = count; }
    // Allowance n, counters 0, one idle of the grabber; its result.
    OSErr CallSuperclassIdle(int n);
    // The camera tick's grab step: with the live source, allowance n and one idle, then a pass
    // when a frame arrived. Other sources return 0 and change nothing.
    OSErr FlushIdle(int n);
    // Selects the source; a still source copies `picture` into the still world at its size.
    // False for a missing picture, a failed copy, a failed idle, or live while already live.
    bool SetCameraSource(CamSourceType source, const NSImage* picture = nullptr);

    bool IsActionCam() const { return mActionSampler.GetActionCamGeometry() != 0; }
    QActionCamGeometry GetActionCamGeometry() const
    {
        return mActionSampler.GetActionCamGeometry();
    }
    bool IsActionCamEndOfSet() const { return mActionSampler.IsFrameSetComplete(); }
    void SetActionCamGeometry(QActionCamGeometry geometry);
    void ClearActionCam();

    // The processed picture of a level; null when that level is not built.
    PixMapHandle GetCameraImage(CamImageType type) const;
    // One level below the camera layer's: halftone screens sample a smaller picture.
    PixMapHandle GetHalftoneImage(CamImageType type) const { return GetCameraImage(type + 1); }
    void DumpDeviceInputNames();

    // Runs the pixel processor from the current source into the processed picture.
    void ApplyOperatorsToCurrentSource(QPixTransform transform);

    int FramesGrabbedCount() const { return mFramesGrabbedCount; }
    int FramesFlushedCount() const { return mFramesFlushedCount; }
    int GrabFrameCount() const { return mGrabFrameCount; }
    const QGWorld& CurrentImage() const { return mCurrentImage; }
    const QGWorld& StillImage() const { return mStillImage; }
    QPixMappier& PixMappier() { return mPixMappier; }

    // The transform for a frame buffer that holds unprocessed data.
    static QPixTransform FreshDataTransform(CamSourceType source, CamMirrorType mirror);
    // The transform the design gives for reprocessing a buffer already processed once.
    static QPixTransform RerunTransform(CamSourceType source, CamMirrorType mirror);

private:
    void Reprocess(bool freshData);
    void ResetFrameCounters(int allowance);
    void RecompositeAndReprocess();

    QPixMappier mPixMappier;
    CamSourceType mCameraSource = kLiveSource;
    CamFrameMode mFrameMode = 0;
    CamMirrorType mMirrorType = 1;
    QGWorld mCurrentImage;
    QGWorld mStillImage;
    QActionSampler mActionSampler;
    bool mfDirtySourceData = false;
    // The frame buffer's rows are mirrored left to right by an earlier pass.
    bool mfFrameBufferMirrored = false;
    int mGrabFrameCount = 0;
    int mFramesGrabbedCount = 0;
    int mFramesFlushedCount = 0;
    QCameraSourceView* mCameraView = nullptr;
};
