// The built-in synthetic camera: a moving, deterministic '2vuy' test picture, and for tests a
// script of several cameras with dropped, short and unplugged frames, or that do not start.
#include "QuickTime/SequenceGrabber.h"
#include "QuickTime/SequenceGrabberBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace SGCapture {

namespace {

// The script as given plus the one thing that changes while it plays. The unplugged flag lives
// here rather than in the device object, so it outlasts that object and also governs later
// listings and opens.
struct ScriptState {
    SyntheticDeviceScript script;
    bool unplugged = false;
};

struct SyntheticWorld {
    std::vector<ScriptState> devices;
    int listings = 0;
};

SyntheticWorld& World()
{
    // Starts with one paced built-in camera. The list is filled directly because
    // SetSyntheticScript itself calls World, which must not be re-entered while this static is
    // being initialised.
    static SyntheticWorld sWorld = [] {
        SyntheticWorld world;
        ScriptState builtIn;
        builtIn.script.paced = true;
        world.devices.push_back(builtIn);
        return world;
    }();
    return sWorld;
}

bool IsListed(const ScriptState& state, int listing)
{
    // Listings count from 0, so a camera with appearsAfterListings 2 is absent from the first two
    // listings and shows up in the third.
    return !state.unplugged && listing >= state.script.appearsAfterListings;
}

bool Contains(const std::vector<int>& numbers, int n)
{
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// 75% colour bars in BT.601 video range (Y, Cb, Cr).
constexpr UInt8 kBars[8][3] = {
    {180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
    {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128},
};

// Holds only an index into the world's device list and looks its script up on each use, so changes
// to the shared state take effect at the next call.
class SyntheticDevice final : public CaptureDevice {
public:
    explicit SyntheticDevice(std::size_t index) : mIndex(index) {}

    OSErr SelectInput(int input) override
    {
        const auto& inputs = Script().inputs;
        if (input < 0 || static_cast<std::size_t>(input) >= inputs.size())
            return paramErr;
        mInput = input;
        return noErr;
    }
    int CurrentInput() const override { return mInput; }

    OSErr Configure(int, int, CaptureFormat& format) override
    {
        // One size only; the decompressor scales it to whatever the client asked for.
        const SyntheticDeviceScript& script = Script();
        if (script.configureError != noErr)
            return script.configureError;
        // In '2vuy' two neighbouring pixels share one Cb and one Cr, so an odd width would leave
        // half a pair.
        if (script.width <= 0 || script.height <= 0 || (script.width & 1) != 0)
            return deviceCantMeetRequest;
        mFormat.codec = k2vuyPixelFormat;
        mFormat.width = script.width;
        mFormat.height = script.height;
        mFormat.rowBytes = 2 * static_cast<SInt32>(script.width);
        mFrame.assign(static_cast<std::size_t>(mFormat.FrameBytes()), 0);
        format = mFormat;
        return noErr;
    }

    OSErr Start() override
    {
        // The buffer is empty until Configure has succeeded, so Configure must come before Start.
        if (mFrame.empty())
            return cantDoThatInCurrentMode;
        if (Script().startError != noErr)
            return Script().startError;
        mStarted = true;
        // Forgetting the last delivery lets the first poll after a start return a frame at once.
        // The frame numbering is not reset and runs on across stop and start.
        mHaveDelivered = false;
        return noErr;
    }
    void Stop() override { mStarted = false; }

    OSErr NextFrame(CaptureFrame& frame) override
    {
        frame = CaptureFrame{};
        if (State().unplugged)
            return noDeviceForChannel;
        if (!mStarted)
            return noErr;
        const SyntheticDeviceScript& script = Script();
        if (script.paced) {
            const auto now = std::chrono::steady_clock::now();
            // Too early for the next frame: returns noErr with an empty frame, which means nothing
            // new yet. The interval runs from the last frame taken, so late polls lower the rate
            // and never cause a burst.
            if (mHaveDelivered && now - mLastDelivered < std::chrono::microseconds(33333))
                return noErr;
            mLastDelivered = now;
            mHaveDelivered = true;
        }
        // The number is used up even when the frame is then dropped. With droppedFrames holding 3,
        // one poll yields nothing and the next delivers frame 4.
        const int number = mNextNumber++;
        if (number == script.unplugAtFrame) {
            // Set in the shared state, so the camera also vanishes from listings and refuses to
            // open until a script is set again.
            State().unplugged = true;
            return noDeviceForChannel;
        }
        if (Contains(script.droppedFrames, number))
            return noErr;
        // The input shifts the picture: frame 10 shows picture 10 on input 0 and picture 17 on
        // input 1. The bytes lent out are this device's own buffer, overwritten by the next frame
        // drawn.
        DrawSyntheticFrame(number + 7 * mInput, mFormat.width, mFormat.height, mFrame.data());
        frame.data = mFrame.data();
        frame.length = mFrame.size();
        if (Contains(script.shortFrames, number)) {
            // The whole picture is drawn, but only the first half of its bytes is declared.
            frame.length = mFrame.size() / 2;
            frame.damaged = true;
        }
        return noErr;
    }

private:
    ScriptState& State() const { return World().devices[mIndex]; }
    const SyntheticDeviceScript& Script() const { return State().script; }

    std::size_t mIndex;
    int mInput = 0;
    CaptureFormat mFormat;
    std::vector<UInt8> mFrame;
    bool mStarted = false;
    bool mHaveDelivered = false;
    std::chrono::steady_clock::time_point mLastDelivered;
    int mNextNumber = 0;
};

class SyntheticBackend final : public CaptureBackend {
public:
    void ListDevices(std::vector<CaptureDeviceInfo>& out) override
    {
        SyntheticWorld& world = World();
        const int listing = world.listings++;
        for (std::size_t i = 0; i < world.devices.size(); ++i) {
            if (!IsListed(world.devices[i], listing))
                continue;
            CaptureDeviceInfo info;
            info.name = world.devices[i].script.name;
            info.inputs = world.devices[i].script.inputs;
            // The key is the position in the script, which Open turns back into an index.
            info.key = std::to_string(i);
            info.backend = this;
            out.push_back(std::move(info));
        }
    }

    OSErr Open(const CaptureDeviceInfo& info, std::unique_ptr<CaptureDevice>& out) override
    {
        SyntheticWorld& world = World();
        const std::size_t index = std::stoul(info.key);
        if (index >= world.devices.size() || world.devices[index].unplugged)
            return noDeviceForChannel;
        if (world.devices[index].script.inputs.empty())
            return noDeviceForChannel;
        out = std::make_unique<SyntheticDevice>(index);
        return noErr;
    }
};

} // namespace

CaptureBackend& CaptureSyntheticBackend()
{
    static SyntheticBackend sBackend;
    return sBackend;
}

void SetSyntheticScript(std::vector<SyntheticDeviceScript> devices)
{
    SyntheticWorld& world = World();
    world.devices.clear();
    for (SyntheticDeviceScript& script : devices)
        world.devices.push_back(ScriptState{std::move(script), false});
    // Restarts the count so that appearsAfterListings is measured from the new script.
    world.listings = 0;
}

void ResetSyntheticScript()
{
    SyntheticDeviceScript builtIn;
    builtIn.paced = true;
    SetSyntheticScript({builtIn});
}

void DrawSyntheticFrame(int number, int width, int height, UInt8* out)
{
    // Eight colour bars, a white column moving right by 8 pixels a frame and a black row moving
    // down by 4: any frame number gives the same picture, and consecutive frames differ.
    const int column = width > 0 ? (number * 8) % width : 0;
    // With height 480, frame 119 puts the row at 476, where only four of its eight lines fit, and
    // frame 120 starts again at 0.
    const int row = height > 0 ? (number * 4) % height : 0;
    const std::size_t rowBytes = 2 * static_cast<std::size_t>(width);
    for (int y = 0; y < height; ++y) {
        UInt8* line = out + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x + 1 < width; x += 2) {
            // Splits the width into eight equal bars: at width 640, x 78 gives bar 0, x 80 gives
            // bar 1 and the last pair, x 638, gives bar 7.
            const UInt8* bar = kBars[(x * 8) / width];
            UInt8 luma = bar[0];
            UInt8 cb = bar[1];
            UInt8 cr = bar[2];
            // Tested before the column, so the black row covers the white column where they cross.
            if (y >= row && y < row + 8) {
                luma = 16;
                cb = cr = 128;
            } else if (x + 1 >= column && x < column + 16) {
                luma = 235;
                cb = cr = 128;
            }
            // Four bytes per pair in the order Cb, Y0, Cr, Y1, with both pixels given the same
            // luma.
            UInt8* pair = line + 2 * x;
            pair[0] = cb;
            pair[1] = luma;
            pair[2] = cr;
            pair[3] = luma;
        }
    }
}

} // namespace SGCapture
