/*
 * Carries frames from a capture source to a delegate in the pixel format and size it asked for. A
 * device wraps the source, and a session runs one thread that waits on the source and hands its
 * frames to the output, which passes them on, repacks them or scales them before calling the
 * delegate on that same thread. The device must be open before addInput, which already starts the
 * stream; startRunning only starts the thread. The thread uses the session's input and output
 * without a lock, so both are released only after it has been joined.
 */
#include "QTKit/QTCapture.h"

#include "CoreFoundation/PlatformLog.h"
#include "QuickTime/CaptureLimits.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

const char* const QTMediaTypeVideo = "vide";

namespace {

std::mutex sLookupMutex;
QTCaptureSourceLookup sLookup;

constexpr OSType k2vuy = FOUR_CHAR_CODE("2vuy");
constexpr OSType kYuvs = FOUR_CHAR_CODE("yuvs");

// The formats that can be converted from or to; AV_PIX_FMT_NONE for others makes OutputFrame drop
// a frame that needs repacking or scaling.
AVPixelFormat AvFormatOf(OSType format)
{
    switch (format) {
    case k2vuy:
        return AV_PIX_FMT_UYVY422;
    case kYuvs:
        return AV_PIX_FMT_YUYV422;
    default:
        return AV_PIX_FMT_NONE;
    }
}

} // namespace

void QTCaptureDeviceSetSourceLookupForTesting(QTCaptureSourceLookup lookup)
{
    std::lock_guard<std::mutex> lock(sLookupMutex);
    sLookup = std::move(lookup);
}

// --- QTCaptureDevice ----------------------------------------------------------------------------

std::shared_ptr<QTCaptureDevice>
QTCaptureDevice::defaultInputDeviceWithMediaType(const char* mediaType)
{
    if (mediaType == nullptr || std::string(mediaType) != QTMediaTypeVideo)
        return nullptr;
    // The lookup is copied under the lock and called outside it, so a slow lookup, or one that
    // sets another, does not block on sLookupMutex.
    QTCaptureSourceLookup lookup;
    {
        std::lock_guard<std::mutex> lock(sLookupMutex);
        lookup = sLookup;
    }
    std::shared_ptr<QTCaptureSource> source = lookup ? lookup() : QTFindFirstV4L2CaptureSource();
    return source ? std::make_shared<QTCaptureDevice>(std::move(source)) : nullptr;
}

QTCaptureDevice::QTCaptureDevice(std::shared_ptr<QTCaptureSource> source)
    : mSource(std::move(source))
{
}

QTCaptureDevice::~QTCaptureDevice()
{
    close();
}

bool QTCaptureDevice::open(std::string* error)
{
    // Opening again is a success that leaves the source alone, so one close undoes however many
    // opens.
    if (mOpen)
        return true;
    mOpen = mSource->Open(error);
    if (mOpen)
        mConnected = true;
    return mOpen;
}

void QTCaptureDevice::close()
{
    if (mOpen)
        mSource->Close();
    mOpen = false;
}

std::string QTCaptureDevice::localizedDisplayName() const
{
    return mSource->Name();
}

// --- QTCaptureDecompressedVideoOutput -----------------------------------------------------------

QTCaptureDecompressedVideoOutput::QTCaptureDecompressedVideoOutput() = default;

QTCaptureDecompressedVideoOutput::~QTCaptureDecompressedVideoOutput()
{
    sws_freeContext(mScaler);
}

void QTCaptureDecompressedVideoOutput::setDelegate(
    QTCaptureDecompressedVideoOutputDelegate* delegate)
{
    // OutputFrame holds this mutex while it calls the delegate. Once this returns, no call to the
    // previous delegate is still under way, so passing null first lets a delegate be destroyed.
    // The delegate must not call this from its own callback, since the mutex is not recursive.
    std::lock_guard<std::mutex> lock(mMutex);
    mDelegate = delegate;
}

void QTCaptureDecompressedVideoOutput::setPixelBufferAttributes(
    std::initializer_list<std::pair<CVPixelBufferAttributeKey, int>> attributes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (const auto& [key, value] : attributes) {
        switch (key) {
        case kCVPixelBufferPixelFormatTypeKey:
            mFormat = static_cast<OSType>(value);
            break;
        case kCVPixelBufferWidthKey:
        case kCVPixelBufferHeightKey:
            // A refused side leaves the earlier setting in place, and the other attributes in the
            // list still apply.
            if (value <= 0 || value > kCaptureMaxFrameSide) {
                PlatformLog("QTCaptureDecompressedVideoOutput: a side of %d pixels is not a "
                            "frame size; the camera's own is kept\n",
                            value);
                break;
            }
            (key == kCVPixelBufferWidthKey ? mWidth : mHeight) = value;
            break;
        }
    }
}

void QTCaptureDecompressedVideoOutput::OutputFrame(const QTCaptureFrame& frame)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mDelegate == nullptr || frame.bytes == nullptr)
        return;
    // A side that was not asked for follows the frame. With only a width of 320 set, a 640x480
    // frame comes out as 320x480: the proportions are not kept.
    const int width = mWidth > 0 ? mWidth : frame.width;
    const int height = mHeight > 0 ? mHeight : frame.height;
    // Packed 4:2:2 rows hold whole pairs of pixels, so widths are even.
    const std::size_t minRow = static_cast<std::size_t>(frame.width) * 2;
    const bool asAsked =
        frame.pixelFormat == mFormat && frame.width == width && frame.height == height;
    // Rows that are already packed go to the delegate in place, without a copy, so the image
    // points into the source's buffer and is good only during the callback.
    if (asAsked && frame.rowBytes <= minRow) {
        const CVImageBuffer image{mFormat, width, height, frame.rowBytes, frame.bytes};
        QTSampleBuffer sample(frame.bytes, frame.length);
        mDelegate->captureOutputDidOutputVideoFrame(this, &image, &sample, nullptr);
        return;
    }
    const AVPixelFormat from = AvFormatOf(frame.pixelFormat);
    const AVPixelFormat to = AvFormatOf(mFormat);
    // The last row may come without its padding. For 640x480 with rows of 1344 bytes, the least
    // length is 1344 * 479 + 1280 = 645056 bytes, not 645120. The limit on rowBytes keeps the
    // stride within the int that the scaler takes.
    const bool sane =
        from != AV_PIX_FMT_NONE && to != AV_PIX_FMT_NONE && frame.width > 0 && frame.height > 0 &&
        frame.width % 2 == 0 && width > 0 && height > 0 && width % 2 == 0 &&
        frame.rowBytes >= minRow && frame.rowBytes <= static_cast<std::size_t>(INT32_MAX) / 2 &&
        frame.length >= frame.rowBytes * static_cast<std::size_t>(frame.height - 1) + minRow;
    if (!sane) {
        ++mDropped;
        PlatformLog("QTCaptureDecompressedVideoOutput: dropped a %dx%d frame of %zu bytes\n",
                    frame.width, frame.height, frame.length);
        return;
    }
    const std::size_t outRow = static_cast<std::size_t>(width) * 2;
    if (asAsked) {
        // Padded rows in the asked format: the same pixels, packed row after row.
        mScratch.resize(outRow * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(mScratch.data() + static_cast<std::size_t>(y) * outRow,
                        frame.bytes + static_cast<std::size_t>(y) * frame.rowBytes, outRow);
        const CVImageBuffer image{mFormat, width, height, outRow, mScratch.data()};
        QTSampleBuffer sample(mScratch.data(), mScratch.size());
        mDelegate->captureOutputDidOutputVideoFrame(this, &image, &sample, nullptr);
        return;
    }
    // Returns the same context while sizes and formats stay the same; otherwise it frees the old
    // one and makes another, so the result must replace mScaler even when it is null.
    mScaler = sws_getCachedContext(mScaler, frame.width, frame.height, from, width, height, to,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (mScaler == nullptr) {
        ++mDropped;
        return;
    }
    // The scaler may read a little past the last pixel of a row: it reads from a copy with a
    // padded end, never from the camera's own buffer.
    const std::size_t inBytes = frame.rowBytes * static_cast<std::size_t>(frame.height);
    mInput.resize(inBytes + kInputPadding);
    // Takes the smaller size because a frame whose last row lacks padding is shorter than inBytes.
    std::memcpy(mInput.data(), frame.bytes, std::min(frame.length, inBytes));
    mScratch.resize(outRow * static_cast<std::size_t>(height) + kInputPadding);
    const uint8_t* src[4] = {mInput.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {static_cast<int>(frame.rowBytes), 0, 0, 0};
    uint8_t* dst[4] = {mScratch.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(outRow), 0, 0, 0};
    sws_scale(mScaler, src, srcStride, 0, frame.height, dst, dstStride);
    const CVImageBuffer image{mFormat, width, height, outRow, mScratch.data()};
    // The sample's length leaves out the padding at the end of mScratch, so the delegate sees only
    // whole rows.
    QTSampleBuffer sample(mScratch.data(), outRow * static_cast<std::size_t>(height));
    mDelegate->captureOutputDidOutputVideoFrame(this, &image, &sample, nullptr);
}

// --- QTCaptureSession ---------------------------------------------------------------------------

QTCaptureSession::~QTCaptureSession()
{
    // The thread is joined before the stream stops, so that it is not inside WaitFrame when the
    // source shuts down.
    stopRunning();
    if (mInput)
        mInput->device()->source().StopStreaming();
}

bool QTCaptureSession::addInput(std::shared_ptr<QTCaptureDeviceInput> input, std::string* error)
{
    auto fail = [error](const char* why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    if (!input || !input->device())
        return fail("no input");
    if (mInput)
        return fail("the session already has an input");
    if (!input->device()->isOpen())
        return fail("the input's device is not open");
    // The session takes the device's stream here, so that a device another program holds, or
    // one that cannot stream, is refused as an input.
    std::string why;
    if (!input->device()->source().StartStreaming(&why)) {
        if (error != nullptr)
            *error = why;
        return false;
    }
    // Set only once the stream has started, so after a refusal the session can still take another
    // input.
    mInput = std::move(input);
    return true;
}

void QTCaptureSession::removeInput(const std::shared_ptr<QTCaptureDeviceInput>& input)
{
    if (input && input == mInput) {
        stopRunning();
        mInput->device()->source().StopStreaming();
        mInput.reset();
    }
}

bool QTCaptureSession::addOutput(std::shared_ptr<QTCaptureDecompressedVideoOutput> output,
                                 std::string* error)
{
    // Refused while running because CaptureLoop reads mOutput once, at its start, and would not
    // notice a later one.
    if (!output || mOutput || isRunning()) {
        if (error != nullptr)
            *error = !output ? "no output" : "the session cannot take this output now";
        return false;
    }
    mOutput = std::move(output);
    return true;
}

void QTCaptureSession::removeOutput(const std::shared_ptr<QTCaptureDecompressedVideoOutput>& output)
{
    if (output && output == mOutput) {
        // The loop holds a plain pointer to the output, so it must end before this reference is
        // dropped.
        stopRunning();
        mOutput.reset();
    }
}

void QTCaptureSession::startRunning()
{
    if (isRunning() || !mInput)
        return;
    // Cleared before the thread starts, or the loop would see the last stop and end at once.
    // Without an output the loop still runs, and its frames are discarded.
    mStop = false;
    mThread = std::thread([this] { CaptureLoop(); });
}

void QTCaptureSession::stopRunning()
{
    // A thread that ended by itself after a failure is still joinable and is joined here too. This
    // must not be called from the delegate's callback, which runs on the very thread being joined.
    if (mThread.joinable()) {
        mStop = true;
        mThread.join();
    }
}

void QTCaptureSession::CaptureLoop()
{
    QTCaptureSource& source = mInput->device()->source();
    QTCaptureDecompressedVideoOutput* output = mOutput.get();
    const QTCaptureSource::Deliver deliver = [output](const QTCaptureFrame& frame) {
        if (output != nullptr)
            output->OutputFrame(frame);
    };
    while (!mStop.load()) {
        // The 50 ms timeout bounds how long a wait without frames can delay noticing mStop.
        // Timeouts and delivered frames both lead back to the check.
        if (source.WaitFrame(50, deliver) == QTCaptureSource::WaitResult::kFailed) {
            // The device has gone (or its driver failed): waiting on it again would only spin.
            // Whoever owns the session sees the device disconnected and may look for another.
            PlatformLog("QTCaptureSession: %s stopped delivering frames\n", source.Name().c_str());
            mInput->device()->MarkDisconnected();
            return;
        }
    }
}
