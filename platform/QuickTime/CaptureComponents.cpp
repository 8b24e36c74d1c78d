// Video-digitizer components: each registered 'vdig' component is one camera, driven through the
// digitizer calls (compression on, the full source rectangle, 30 frames per second paced by a
// time base of our own) and polled for frames inside SGIdle.
//
// A digitizer may allow only one instance per process. The grabber's instance of a component is
// therefore shared: while a channel holds it, the listing reads the name it already knows, and a
// second open of the same camera gets the same instance.
#include "QuickTime/Components/VideoDigitizer.h"
#include "QuickTime/SequenceGrabber.h"
#include "QuickTime/SequenceGrabberBackend.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace SGCapture {

namespace {

constexpr Fixed kFramesPerSecond = 30 << 16;
constexpr TimeScale kTimeScale = 600;

std::string PascalText(const unsigned char* s)
{
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

std::string KeyOf(Component component)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(component));
}

// One open digitizer instance and its capture state.
struct Digitizer {
    Component component = nullptr;
    ComponentInstance instance = nullptr;
    TimeBase timeBase = nullptr;
    bool compressing = false;
    bool capturing = false;
    bool requested = false; // a frame was asked for and has not come yet
    Ptr held = nullptr;     // the frame lent to the grabber, released at the next call

    Digitizer() = default;
    Digitizer(const Digitizer&) = delete;
    Digitizer& operator=(const Digitizer&) = delete;

    ~Digitizer()
    {
        StopCapture();
        if (compressing)
            VDSetCompressionOnOff(instance, false);
        CloseComponent(instance);
        // After the close: the component keeps the time base until then.
        DisposeTimeBase(timeBase);
    }

    void ReleaseHeld()
    {
        if (held == nullptr)
            return;
        VDReleaseCompressBuffer(instance, held);
        held = nullptr;
    }

    OSErr StartCapture()
    {
        StopCapture();
        if (timeBase == nullptr && (timeBase = NewTimeBase()) == nullptr)
            return notEnoughMemoryToGrab;
        if (ComponentResult err = VDSetFrameRate(instance, kFramesPerSecond); err != noErr)
            return static_cast<OSErr>(err);
        if (ComponentResult err = VDSetTimeBase(instance, timeBase); err != noErr)
            return static_cast<OSErr>(err);
        SetTimeBaseValue(timeBase, 0, kTimeScale);
        SetTimeBaseRate(timeBase, 0x10000);
        if (ComponentResult err =
                VDCaptureStateChanging(instance, vdFlagCaptureStarting | vdFlagCaptureIsForRecord);
            err != noErr) {
            SetTimeBaseRate(timeBase, 0);
            return static_cast<OSErr>(err);
        }
        capturing = true;
        requested = false;
        return noErr;
    }

    void StopCapture()
    {
        if (!capturing)
            return;
        ReleaseHeld();
        VDCaptureStateChanging(instance, vdFlagCaptureStopping | vdFlagCaptureIsForRecord);
        SetTimeBaseRate(timeBase, 0);
        capturing = false;
        requested = false;
    }

    OSErr NextFrame(CaptureFrame& frame)
    {
        ReleaseHeld();
        if (!requested) {
            if (ComponentResult err = VDCompressOneFrameAsync(instance); err != noErr)
                return static_cast<OSErr>(err);
            requested = true;
        }
        UInt8 count = 0;
        Ptr data = nullptr;
        SInt32 size = 0;
        TimeRecord time{};
        if (ComponentResult err = VDCompressDone(instance, &count, &data, &size, nullptr, &time);
            err != noErr)
            return static_cast<OSErr>(err);
        if (count == 0 || data == nullptr)
            return noErr;
        requested = false;
        held = data;
        frame.data = reinterpret_cast<const UInt8*>(data);
        frame.length = size > 0 ? static_cast<std::size_t>(size) : 0;
        frame.damaged = size <= 0;
        return noErr;
    }
};

// What the listing learnt of a component, kept so that a component is opened once to be named.
struct Named {
    std::string name;
    std::vector<std::string> inputs;
};

struct ComponentsWorld {
    std::map<Component, Named> names;
    std::map<Component, std::weak_ptr<Digitizer>> open;
};

ComponentsWorld& World()
{
    static ComponentsWorld sWorld;
    return sWorld;
}

std::shared_ptr<Digitizer> OpenDigitizer(Component component, OSErr& error)
{
    ComponentsWorld& world = World();
    if (auto it = world.open.find(component); it != world.open.end()) {
        if (std::shared_ptr<Digitizer> shared = it->second.lock()) {
            error = noErr;
            return shared;
        }
    }
    ComponentInstance instance = nullptr;
    if (OSErr err = OpenAComponent(component, &instance); err != noErr || instance == nullptr) {
        error = err != noErr ? err : OSErr{noDeviceForChannel};
        return nullptr;
    }
    auto digitizer = std::make_shared<Digitizer>();
    digitizer->component = component;
    digitizer->instance = instance;
    world.open[component] = digitizer;
    error = noErr;
    return digitizer;
}

bool AskName(ComponentInstance instance, Component component, Named& named)
{
    Str255 text{};
    UInt32 flags = 0;
    if (VDGetDeviceNameAndFlags(instance, text, &flags) == noErr && text[0] != 0) {
        named.name = PascalText(text);
    } else {
        char name[256] = {};
        if (GetComponentInfo(component, nullptr, name, sizeof name, nullptr, 0) != noErr)
            return false;
        named.name = name;
    }
    Str255 input{};
    named.inputs.clear();
    if (VDGetInputName(instance, 0, input) == noErr)
        named.inputs.push_back(PascalText(input));
    return !named.name.empty();
}

class DigitizerDevice final : public CaptureDevice {
public:
    explicit DigitizerDevice(std::shared_ptr<Digitizer> digitizer, bool hasInput)
        : mDigitizer(std::move(digitizer)), mHasInput(hasInput)
    {
    }
    ~DigitizerDevice() override { Stop(); }

    OSErr SelectInput(int input) override
    {
        // One input: the camera behind the digitizer.
        return mHasInput && input == 0 ? OSErr{noErr} : OSErr{paramErr};
    }
    int CurrentInput() const override { return 0; }

    OSErr Configure(int, int, CaptureFormat& format) override
    {
        Stop();
        mFormat = CaptureFormat{};
        Digitizer& d = *mDigitizer;
        if (ComponentResult err = VDSetCompressionOnOff(d.instance, true); err != noErr)
            return static_cast<OSErr>(err);
        d.compressing = true;
        // The digitizer's one size; the decompressor scales it to what the client asked for.
        Rect bounds{};
        if (VDGetMaxSrcRect(d.instance, ntscIn, &bounds) != noErr)
            return deviceCantMeetRequest;
        if (ComponentResult err = VDSetCompression(d.instance, 0, 0, &bounds, 0, 0, 0);
            err != noErr)
            return static_cast<OSErr>(err);
        Handle h = NewHandle(0);
        if (h == nullptr)
            return memFullErr;
        auto desc = reinterpret_cast<ImageDescriptionHandle>(h);
        const ComponentResult err = VDGetImageDescription(d.instance, desc);
        const bool whole =
            err == noErr && GetHandleSize(h) >= static_cast<Size>(sizeof(ImageDescription));
        const OSType codec = whole ? (**desc).cType : 0;
        const SInt16 width = whole ? (**desc).width : 0;
        const SInt16 height = whole ? (**desc).height : 0;
        DisposeHandle(h);
        if (err != noErr)
            return static_cast<OSErr>(err);
        // Only the packed 4:2:2 formats: their frames have a size the grabber can check.
        if ((codec != k2vuyPixelFormat && codec != kYUVSPixelFormat) || width <= 0 || height <= 0 ||
            (width & 1) != 0 || width > 4096 || height > 4096)
            return deviceCantMeetRequest;
        mFormat.codec = codec;
        mFormat.width = width;
        mFormat.height = height;
        mFormat.rowBytes = 2 * static_cast<SInt32>(width);
        format = mFormat;
        return noErr;
    }

    OSErr Start() override
    {
        if (mFormat.codec == 0)
            return cantDoThatInCurrentMode;
        Stop();
        if (OSErr err = mDigitizer->StartCapture(); err != noErr)
            return err;
        mStarted = true;
        return noErr;
    }

    void Stop() override
    {
        if (!mStarted)
            return;
        mDigitizer->StopCapture();
        mStarted = false;
    }

    OSErr NextFrame(CaptureFrame& frame) override
    {
        frame = CaptureFrame{};
        if (!mStarted || !mDigitizer->capturing)
            return noErr;
        return mDigitizer->NextFrame(frame);
    }

private:
    std::shared_ptr<Digitizer> mDigitizer;
    bool mHasInput;
    CaptureFormat mFormat;
    bool mStarted = false;
};

Component FindByKey(const std::string& key)
{
    const ComponentDescription looking{videoDigitizerComponentType, 0, 0, 0, 0};
    for (Component c = FindNextComponent(nullptr, &looking); c != nullptr;
         c = FindNextComponent(c, &looking))
        if (KeyOf(c) == key)
            return c;
    return nullptr;
}

class ComponentsBackend final : public CaptureBackend {
public:
    void ListDevices(std::vector<CaptureDeviceInfo>& out) override
    {
        ComponentsWorld& world = World();
        const ComponentDescription looking{videoDigitizerComponentType, 0, 0, 0, 0};
        for (Component c = FindNextComponent(nullptr, &looking); c != nullptr;
             c = FindNextComponent(c, &looking)) {
            auto known = world.names.find(c);
            if (known == world.names.end()) {
                // Named once: a component that does not open for this host is not a camera
                // here, and is asked again at the next listing.
                OSErr error = noErr;
                std::shared_ptr<Digitizer> digitizer = OpenDigitizer(c, error);
                if (!digitizer)
                    continue;
                Named named;
                const bool ok = AskName(digitizer->instance, c, named);
                digitizer.reset();
                if (!ok)
                    continue;
                known = world.names.emplace(c, std::move(named)).first;
            }
            CaptureDeviceInfo info;
            info.name = known->second.name;
            info.inputs = known->second.inputs;
            info.key = KeyOf(c);
            info.backend = this;
            out.push_back(std::move(info));
        }
    }

    OSErr Open(const CaptureDeviceInfo& info, std::unique_ptr<CaptureDevice>& out) override
    {
        Component component = FindByKey(info.key);
        if (component == nullptr)
            return noDeviceForChannel;
        OSErr error = noErr;
        std::shared_ptr<Digitizer> digitizer = OpenDigitizer(component, error);
        if (!digitizer)
            return error;
        out = std::make_unique<DigitizerDevice>(std::move(digitizer), !info.inputs.empty());
        return noErr;
    }
};

} // namespace

CaptureBackend& CaptureComponentsBackend()
{
    static ComponentsBackend sBackend;
    return sBackend;
}

} // namespace SGCapture
