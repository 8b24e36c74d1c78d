// The capture session with its device input and decompressed-video output.
//
// A session takes frames from the device of its input and hands each, converted to the output's
// pixel-buffer attributes, to the output's delegate on the session's own capture thread. Objects
// are shared (std::shared_ptr) the way the platform's reference-counted objects are; methods are
// called from one controlling thread, except the delegate call, which runs on the capture thread.
// Errors are returned as text through an optional `std::string* error`.
#pragma once

#include "QTKit/QTCaptureSource.h"

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern const char* const QTMediaTypeVideo;

// --- CoreVideo --------------------------------------------------------------------------------

enum CVPixelBufferAttributeKey {
    kCVPixelBufferPixelFormatTypeKey,
    kCVPixelBufferWidthKey,
    kCVPixelBufferHeightKey,
};

// A decoded frame as the delegate sees it; valid during the delegate call only.
struct CVImageBuffer {
    OSType pixelFormat;
    int width;
    int height;
    std::size_t bytesPerRow;
    const void* baseAddress;
};
using CVImageBufferRef = const CVImageBuffer*;

// --- Devices ----------------------------------------------------------------------------------

class QTCaptureDevice {
public:
    // The default device of a media type (only QTMediaTypeVideo has devices), looked up anew at
    // each call so that a camera plugged in later is found. Null when there is none.
    static std::shared_ptr<QTCaptureDevice> defaultInputDeviceWithMediaType(const char* mediaType);

    explicit QTCaptureDevice(std::shared_ptr<QTCaptureSource> source);
    ~QTCaptureDevice();
    QTCaptureDevice(const QTCaptureDevice&) = delete;
    QTCaptureDevice& operator=(const QTCaptureDevice&) = delete;

    // Opening (again) also counts the device as connected.
    [[nodiscard]] bool open(std::string* error);
    void close();
    bool isOpen() const { return mOpen; }
    // False once a session found that the device stopped delivering frames (unplugged, or its
    // driver failed); any thread.
    bool isConnected() const { return mConnected.load(); }
    std::string localizedDisplayName() const;

    QTCaptureSource& source() { return *mSource; }
    // Called by the session's capture thread when the device fails.
    void MarkDisconnected() { mConnected = false; }

private:
    std::shared_ptr<QTCaptureSource> mSource;
    bool mOpen = false;
    std::atomic<bool> mConnected{true};
};

class QTCaptureDeviceInput {
public:
    explicit QTCaptureDeviceInput(std::shared_ptr<QTCaptureDevice> device)
        : mDevice(std::move(device))
    {
    }
    const std::shared_ptr<QTCaptureDevice>& device() const { return mDevice; }

private:
    std::shared_ptr<QTCaptureDevice> mDevice;
};

// --- Output -----------------------------------------------------------------------------------

class QTCaptureOutput;
class QTCaptureConnection;

// One frame's bytes; valid during the delegate call only.
class QTSampleBuffer {
public:
    QTSampleBuffer(const void* bytes, std::size_t length) : mBytes(bytes), mLength(length) {}
    const void* bytesForAllSamples() const { return mBytes; }
    std::size_t lengthForAllSamples() const { return mLength; }

private:
    const void* mBytes;
    std::size_t mLength;
};

class QTCaptureDecompressedVideoOutputDelegate {
public:
    virtual ~QTCaptureDecompressedVideoOutputDelegate() = default;
    // Runs on the capture thread.
    virtual void captureOutputDidOutputVideoFrame(QTCaptureOutput* output,
                                                  CVImageBufferRef videoFrame,
                                                  QTSampleBuffer* sampleBuffer,
                                                  QTCaptureConnection* connection) = 0;
};

class QTCaptureOutput {
public:
    virtual ~QTCaptureOutput() = default;
};

// Converts each frame to the pixel-buffer attributes ('2vuy' and the frame's own size unless
// set) and hands it to the delegate with rows packed end to end. A frame whose format and size
// already match and whose rows are not padded is passed on as it came, whatever its length; one
// with padded rows is copied row by row without the padding. A frame that needs converting or
// unpadding and is shorter than its size says, or has an odd width, is dropped with a report,
// never read past its end.
class QTCaptureDecompressedVideoOutput : public QTCaptureOutput {
public:
    QTCaptureDecompressedVideoOutput();
    ~QTCaptureDecompressedVideoOutput() override;
    QTCaptureDecompressedVideoOutput(const QTCaptureDecompressedVideoOutput&) = delete;
    QTCaptureDecompressedVideoOutput& operator=(const QTCaptureDecompressedVideoOutput&) = delete;

    // The delegate is not owned; clear it (null) before it goes away. Waits for a delegate call
    // in progress to end.
    void setDelegate(QTCaptureDecompressedVideoOutputDelegate* delegate);
    // A width or height outside 1..kCaptureMaxFrameSide is ignored with a report (the frame's
    // own size stays in use).
    void setPixelBufferAttributes(
        std::initializer_list<std::pair<CVPixelBufferAttributeKey, int>> attributes);

    // Called by the session on the capture thread.
    void OutputFrame(const QTCaptureFrame& frame);

    // Frames dropped because they could not be converted.
    UInt64 DroppedFrames() const { return mDropped.load(); }

private:
    std::mutex mMutex;
    QTCaptureDecompressedVideoOutputDelegate* mDelegate = nullptr;
    OSType mFormat = FOUR_CHAR_CODE("2vuy");
    int mWidth = 0;
    int mHeight = 0;
    static constexpr std::size_t kInputPadding = 64;
    std::vector<UInt8> mInput;   // the frame to convert, with a padded end; reused
    std::vector<UInt8> mScratch; // converted frame, reused
    struct SwsContext* mScaler = nullptr;
    std::atomic<UInt64> mDropped{0};
};

// --- Session ----------------------------------------------------------------------------------

class QTCaptureSession {
public:
    QTCaptureSession() = default;
    ~QTCaptureSession(); // stops running
    QTCaptureSession(const QTCaptureSession&) = delete;
    QTCaptureSession& operator=(const QTCaptureSession&) = delete;

    // One input whose device is open and starts streaming; false with a reason otherwise, or
    // when the session already has an input. Removing the input stops its stream.
    [[nodiscard]] bool addInput(std::shared_ptr<QTCaptureDeviceInput> input, std::string* error);
    void removeInput(const std::shared_ptr<QTCaptureDeviceInput>& input);
    // One output; false when the session already has one.
    [[nodiscard]] bool addOutput(std::shared_ptr<QTCaptureDecompressedVideoOutput> output,
                                 std::string* error);
    void removeOutput(const std::shared_ptr<QTCaptureDecompressedVideoOutput>& output);

    // Starts the capture thread; nothing without an input. When the input's device stops
    // delivering frames, the thread reports it once, marks the device disconnected and ends.
    void startRunning();
    // Stops and joins the capture thread; no delegate call runs after it returns.
    void stopRunning();
    bool isRunning() const { return mThread.joinable(); }

private:
    void CaptureLoop();

    std::shared_ptr<QTCaptureDeviceInput> mInput;
    std::shared_ptr<QTCaptureDecompressedVideoOutput> mOutput;
    std::thread mThread;
    std::atomic<bool> mStop{false};
};
