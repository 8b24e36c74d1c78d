// The default camera: the first V4L2 video-capture device, streamed through memory-mapped
// buffers in a packed 4:2:2 format at (or near) 640x480.
#include "QTKit/QTCaptureSource.h"
#include "QuickTime/V4L2Camera.h"

#include <linux/videodev2.h>
#include <utility>

namespace {

// WaitFrame tells only these two formats apart, labelling whatever is not UYVY as 'yuvs', so a
// format added here needs its own case there.
const std::vector<std::uint32_t> kAccepted{V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_YUYV};
constexpr unsigned kBufferCount = 4;

class V4L2CaptureSource : public QTCaptureSource {
public:
    V4L2CaptureSource(std::string path, std::string name)
        : mPath(std::move(path)), mName(std::move(name))
    {
    }
    ~V4L2CaptureSource() override { Close(); }

    std::string Name() const override { return mName; }

    bool Open(std::string* error) override
    {
        V4L2::Error result = mCamera.Open(mPath);
        if (result == V4L2::Error::kNone)
            result = mCamera.Negotiate(640, 480, kAccepted, mFormat);
        if (result != V4L2::Error::kNone) {
            // Negotiation can fail after the node has been opened; closing here keeps a failed
            // Open from holding the device.
            mCamera.Close();
            return Fail(error, result);
        }
        return true;
    }

    void Close() override { mCamera.Close(); }

    bool StartStreaming(std::string* error) override
    {
        if (!mCamera.IsOpen())
            return Fail(error, V4L2::Error::kFailed);
        const V4L2::Error result = mCamera.Start(kBufferCount);
        return result == V4L2::Error::kNone || Fail(error, result);
    }

    void StopStreaming() override { mCamera.Stop(); }

    // Runs one cycle of wait, dequeue, deliver and release. The delivered bytes belong to the
    // dequeued buffer, so they hold only while `deliver` runs, and a receiver that wants them
    // longer must copy them.
    WaitResult WaitFrame(int timeoutMs, const Deliver& deliver) override
    {
        bool ready = false;
        if (mCamera.Wait(timeoutMs, ready) != V4L2::Error::kNone)
            return WaitResult::kFailed;
        if (!ready)
            return WaitResult::kTimeout;
        V4L2::Frame frame;
        if (mCamera.DequeueNewest(frame) != V4L2::Error::kNone)
            return WaitResult::kFailed;
        // An unusable frame is reported as a timeout, not a failure: the capture loop ends for
        // good on kFailed, while after kTimeout it simply waits for the next frame. The buffer is
        // released on this path too.
        if (frame.data == nullptr || frame.damaged) {
            mCamera.Release();
            return WaitResult::kTimeout;
        }
        QTCaptureFrame delivered;
        delivered.bytes = frame.data;
        delivered.length = frame.length;
        delivered.pixelFormat =
            mFormat.fourcc == V4L2_PIX_FMT_UYVY ? FOUR_CHAR_CODE("2vuy") : FOUR_CHAR_CODE("yuvs");
        delivered.width = mFormat.width;
        delivered.height = mFormat.height;
        delivered.rowBytes = mFormat.rowBytes;
        deliver(delivered);
        mCamera.Release();
        return WaitResult::kFrame;
    }

private:
    // Returns false whatever the error, so callers can report and return in one expression.
    static bool Fail(std::string* error, V4L2::Error why)
    {
        if (error != nullptr)
            *error = V4L2::Describe(why);
        return false;
    }

    std::string mPath;
    std::string mName;
    V4L2::Camera mCamera;
    V4L2::Format mFormat;
};

} // namespace

std::shared_ptr<QTCaptureSource> QTFindFirstV4L2CaptureSource()
{
    std::vector<V4L2::NodeInfo> nodes = V4L2::ListCaptureNodes(false, 1);
    if (nodes.empty())
        return nullptr;
    V4L2::NodeInfo& node = nodes.front();
    // The name is copied before the path is moved out below, because a device with no card name is
    // called by its path.
    std::string name = node.card.empty() ? node.path : node.card;
    return std::make_shared<V4L2CaptureSource>(std::move(node.path), std::move(name));
}
