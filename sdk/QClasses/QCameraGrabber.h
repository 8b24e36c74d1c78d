// The camera grabber: opens a camera through the sequence grabber, records its video channel into
// nothing, and decompresses every frame into an offscreen frame buffer of a fixed size and pixel
// format, scaled to it whatever the camera's size. It lists the cameras (one input of one device
// each), tells which is in use, switches between them, and reopens a camera by itself while none
// is open (auto-open).
//
// Open road: OpenInitialize builds the frame buffer, opens the component and prepares a video
// channel (status "connecting", then "connected", or "no camera"); StartRecord begins the
// decompression sequence and recording; Idle delivers frames synchronously. A camera that opens
// but cannot be prepared or started is closed again (status "no camera"), so that auto-open goes
// on to the next camera. Frame buffers are at most kCaptureMaxFrameSide a side. Every failure is
// reported through the verify log and its OS error (or paramErr) returned; nothing throws.
// Main thread only.
#pragma once

#include "QClasses/QGWorld.h"
#include "QClasses/QImageDescription.h"
#include "QClasses/QImageSequence.h"
#include "QClasses/QRect.h"
#include "QClasses/QSGDeviceList.h"
#include "QClasses/QSequenceGrabber.h"

class CoreCString;

class QCameraGrabberBase : public QSequenceGrabber {
public:
    using InputIterator = QSGDeviceList::InputIterator;
    enum CameraStatus : int { kNoCamera = 0, kConnecting = 1, kConnected = 2 };

    QCameraGrabberBase() = default;
    ~QCameraGrabberBase() override = default;

    OSErr OnThisDataProc(SGChannel channel, Ptr data, SInt32 length, SInt32* offset,
                         SInt32 channelRefCon, TimeValue time, SInt16 writeType) override;

    virtual OSErr StartRecord();
    virtual OSErr StopRecord();
    virtual void Close();
    virtual OSErr SwitchToCamera(const InputIterator& input);
    virtual bool UseNextCamera();
    virtual bool UsePrevCamera();
    virtual bool GetCameraWithDeviceInputName(InputIterator& it, const char* name);
    virtual bool GetFirstCamera(InputIterator& it);
    virtual bool GetLastCamera(InputIterator& it);
    virtual bool GetCurrentCamera(InputIterator& it);
    virtual bool GetNextCamera(InputIterator& it);
    virtual bool GetPrevCamera(InputIterator& it);
    virtual bool IsFrameBufferConstructed() const { return GetFrameBufferGWorldPtr() != nullptr; }
    virtual GWorldPtr GetFrameBufferGWorldPtr() const { return nullptr; }
    virtual bool GetFrameBufferImageDescription(QImageDescription&) const { return false; }
    virtual void DrawCameraStatusInFrameBuffer(CameraStatus) {}
    virtual bool CreateFrameBuffer(const QClasses::QRect& bounds, OSType pixelFormat);
    virtual bool CreateFrameBufferSelf() { return true; }
    virtual OSErr OpenInitializeCamera(const Rect& bounds, OSType pixelFormat,
                                       const InputIterator* input);
    virtual void CloseVideoChannel();
    virtual OSErr OpenInitializeSelf() { return noErr; }
    virtual OSErr InitializeVideoChannel(SGChannel channel, const InputIterator* input);
    virtual OSErr InitializeSequenceGrabToOffscreenWorld(const QClasses::QRect& bounds,
                                                         OSType pixelFormat);
    virtual OSErr BeginDecompressionSequence(const QImageDescription&, const QClasses::QRect&,
                                             const QClasses::QRect&)
    {
        return noErr;
    }
    virtual OSErr DefaultDataProc(char*, SInt32) { return noErr; }

    // Open road; a null input means the default camera.
    OSErr OpenInitialize(const Rect& bounds, OSType pixelFormat, const InputIterator* input);
    // Opens (and starts) a camera when none is open, or switches to `input` when one is.
    OSErr OpenCameraInput(const InputIterator* input);
    // One idle pass: frames arrive inside it; reopens a camera when none is open (auto-open).
    // A camera that went away is closed and reported; auto-open then finds the next one.
    OSErr Idle();
    bool CloseCameraInput() { return StopRecord() == noErr; }
    bool IsCameraOpen() const { return mComponent != nullptr && mVideoChannel != nullptr; }
    bool IsVideoChannelOpen() const { return mVideoChannel != nullptr; }
    SGChannel VideoChannel() const { return mVideoChannel; }

    SInt16 GetCameraCount();
    bool GetCameraInputList(QSGDeviceList& list);
    bool GetActiveCameraDeviceList(QSGDeviceList& list);
    OSErr GetChannelDeviceAndInputNames(CoreCString& device, CoreCString& input, SInt16& number);
    bool IsThisTheCurrentCamera(const InputIterator& it);

    void SetAutoOpenCameraPluggedIn(bool on) { mAutoOpenCameraPluggedIn = on; }
    bool GetAutoOpenCameraPluggedIn() const { return mAutoOpenCameraPluggedIn; }
    void SetFrameBufferRect(const Rect& r) { mFrameBufferRect = r; }
    void SetFrameBufferPixelFormat(OSType format) { mFrameBufferPixelFormat = format; }
    const QClasses::QRect& GetFrameBufferRect() const { return mFrameBufferRect; }
    const QImageDescription& GetCameraImageDescription() const { return mCameraImageDesc; }

    OSErr GetVideoSampleDescription(QImageDescription& description);
    OSErr InitializeDecompressionToOffscreenWorld();
    OSErr SetChannelBounds(const Rect& bounds);
    OSErr Stop() { return QSequenceGrabber::Stop(); }
    void DisposeChannels() { CloseVideoChannel(); }
    void DumpRelevantInfoToLog();
    void DebugDumpDeviceInputNames();

protected:
    // Closes a camera that failed to prepare or start, reports it and draws "no camera"; answers
    // `err`.
    OSErr AbandonCamera(OSErr err);

    QClasses::QRect mFrameBufferRect;
    UInt32 mFrameBufferPixelFormat = 0;
    QImageDescription mCameraImageDesc;
    SGChannel mVideoChannel = nullptr;
    bool mAutoOpenCameraPluggedIn = true;
};

// The frame buffer is a QGWorld; frames are decompressed into it through a QImageSequence.
class QCameraGrabQGWorld : public QCameraGrabberBase {
public:
    OSErr StopRecord() override;
    void Close() override;
    bool IsFrameBufferConstructed() const override { return mGWorld.IsConstructed(); }
    GWorldPtr GetFrameBufferGWorldPtr() const override { return mGWorld.GetGWorldPtr(); }
    bool GetFrameBufferImageDescription(QImageDescription& out) const override;
    // Draws the status text ("C O N N E C T I N G", "C O N N E C T E D", "N O   C A M E R A")
    // in light grey at the left and bottom of the frame buffer's half-size centred rectangle.
    void DrawCameraStatusInFrameBuffer(CameraStatus status) override;
    bool CreateFrameBuffer(const QClasses::QRect& bounds, OSType pixelFormat) override;
    OSErr BeginDecompressionSequence(const QImageDescription& description,
                                     const QClasses::QRect& camera,
                                     const QClasses::QRect& frameBuffer) override;
    OSErr DefaultDataProc(char* data, SInt32 length) override;
    virtual PixMapHandle GetFrameBufferPixMap() const { return mGWorld.GetPixMapHandle(); }

    const QGWorld& FrameBuffer() const { return mGWorld; }
    static const char* CameraStatusText(CameraStatus status);

protected:
    QImageSequence mDecomSeq;
    QGWorld mGWorld;
};

class QCameraGrabber : public QCameraGrabQGWorld {};
