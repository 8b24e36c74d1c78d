// V4L2 cameras: /dev/video* capture devices with streaming I/O over mmap buffers, in the packed
// 4:2:2 formats or camera JPEG.
#include "QuickTime/SequenceGrabber.h"
#include "QuickTime/SequenceGrabberBackend.h"
#include "QuickTime/V4L2Camera.h"

#include <linux/videodev2.h>

namespace SGCapture {

namespace {

// What the decompressor takes, in order of preference at equal size.
const std::vector<std::uint32_t> kAccepted{V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_YUYV,
                                           V4L2_PIX_FMT_MJPEG};
// Start passes this count to the camera, which reports kNoBuffers through ToOSErr as
// notEnoughMemoryToGrab.
constexpr unsigned kBufferCount = 4;

// Only a lost device and a lack of buffers have a fixed code. Any other failure becomes
// `otherwise`, so each caller picks the code that fits its own step: paramErr for a bad input,
// deviceCantMeetRequest for a size or format.
OSErr ToOSErr(V4L2::Error error, OSErr otherwise)
{
    switch (error) {
    case V4L2::Error::kNone:
        return noErr;
    case V4L2::Error::kGone:
        return noDeviceForChannel;
    case V4L2::Error::kNoBuffers:
        return notEnoughMemoryToGrab;
    default:
        return otherwise;
    }
}

// The default branch stands for MJPEG, the one remaining entry of kAccepted. A format added to
// that list needs its own case here, or its frames would be labelled as JPEG.
OSType CodecOf(std::uint32_t fourcc)
{
    switch (fourcc) {
    case V4L2_PIX_FMT_UYVY:
        return k2vuyPixelFormat;
    case V4L2_PIX_FMT_YUYV:
        return kYUVSPixelFormat;
    default:
        return kDVCameraMJPEGCodecType;
    }
}

class V4L2Device final : public CaptureDevice {
public:
    OSErr OpenNode(const std::string& path)
    {
        return ToOSErr(mCamera.Open(path), noDeviceForChannel);
    }

    OSErr SelectInput(int input) override
    {
        if (OSErr err = ToOSErr(mCamera.SelectInput(input), paramErr); err != noErr)
            return err;
        // Stored only after the camera has accepted the switch, so CurrentInput keeps the former
        // input when the switch fails.
        mInput = input;
        return noErr;
    }
    int CurrentInput() const override { return mInput; }

    OSErr Configure(int width, int height, CaptureFormat& format) override
    {
        V4L2::Format agreed;
        if (OSErr err =
                ToOSErr(mCamera.Negotiate(width, height, kAccepted, agreed), deviceCantMeetRequest);
            err != noErr)
            return err;
        // The caller must use the size and row bytes written here, not the ones it asked for,
        // since these come from the negotiated format. On failure `format` is left as it was.
        format.codec = CodecOf(agreed.fourcc);
        format.width = static_cast<SInt16>(agreed.width);
        format.height = static_cast<SInt16>(agreed.height);
        format.rowBytes = static_cast<SInt32>(agreed.rowBytes);
        return noErr;
    }

    OSErr Start() override
    {
        // A zero fourcc is taken to mean that no format has been agreed, so Configure has to
        // succeed before Start.
        if (mCamera.CurrentFormat().fourcc == 0)
            return cantDoThatInCurrentMode;
        return ToOSErr(mCamera.Start(kBufferCount), deviceCantMeetRequest);
    }

    void Stop() override { mCamera.Stop(); }

    OSErr NextFrame(CaptureFrame& frame) override
    {
        frame = CaptureFrame{};
        V4L2::Frame newest;
        // The fallback is noErr, so only a lost device or missing buffers end the call with an
        // error here.
        if (OSErr err = ToOSErr(mCamera.DequeueNewest(newest), noErr); err != noErr)
            return err;
        frame.data = newest.data;
        frame.length = newest.length;
        frame.damaged = newest.damaged;
        return noErr;
    }

private:
    V4L2::Camera mCamera;
    int mInput = 0;
};

class V4L2Backend final : public CaptureBackend {
public:
    void ListDevices(std::vector<CaptureDeviceInfo>& out) override
    {
        for (V4L2::NodeInfo& node : V4L2::ListCaptureNodes(true)) {
            CaptureDeviceInfo info;
            info.name = std::move(node.card);
            info.inputs = std::move(node.inputs);
            // Open later hands this key to OpenNode, so it has to stay the node's path and not the
            // name shown to users.
            info.key = std::move(node.path);
            info.backend = this;
            out.push_back(std::move(info));
        }
    }

    OSErr Open(const CaptureDeviceInfo& info, std::unique_ptr<CaptureDevice>& out) override
    {
        auto device = std::make_unique<V4L2Device>();
        // On failure the half-made device is destroyed with the local pointer and `out` is not
        // touched.
        if (OSErr err = device->OpenNode(info.key); err != noErr)
            return err;
        out = std::move(device);
        return noErr;
    }
};

} // namespace

CaptureBackend& CaptureV4L2Backend()
{
    // Built on the first call and shared by all later ones. ListDevices stores its address in each
    // CaptureDeviceInfo, which is why it must outlive those entries.
    static V4L2Backend sBackend;
    return sBackend;
}

} // namespace SGCapture
