// The camera kinds behind the Sequence Grabber stand-in. Each kind is one backend file
// (CaptureV4L2.cpp, CaptureComponents.cpp, CaptureSynthetic.cpp); SequenceGrabberBackends.cpp
// lists them in the order the cameras are shown. Not for the system's own code: the grabber's
// callers use SequenceGrabber.h.
#pragma once

#include "CoreFoundation/MacTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace SGCapture {

class CaptureBackend;

// One camera as listed: its name as shown, its inputs, and what the backend needs to open it.
struct CaptureDeviceInfo {
    std::string name;
    std::vector<std::string> inputs;
    std::string key; // backend's own: a device path, a script index
    CaptureBackend* backend = nullptr;
};

// The format a camera delivers: '2vuy', 'yuvs' or 'dmb1', its size, and for the packed formats
// the row bytes (0 for compressed frames).
struct CaptureFormat {
    OSType codec = 0;
    SInt16 width = 0;
    SInt16 height = 0;
    SInt32 rowBytes = 0;

    // Bytes of one whole frame of a packed format; 0 for compressed frames.
    SInt64 FrameBytes() const { return static_cast<SInt64>(rowBytes) * height; }
};

// One frame lent by the camera until the next call on the device.
struct CaptureFrame {
    const UInt8* data = nullptr;
    std::size_t length = 0;
    bool damaged = false; // the camera flagged it, or it is shorter than its format needs
};

// An open camera. Calls come from the main thread in the order SelectInput*, Configure, Start,
// NextFrame*, Stop; Configure and Start may follow a Stop again.
class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    [[nodiscard]] virtual OSErr SelectInput(int input) = 0;
    virtual int CurrentInput() const = 0;
    // Picks the format nearest to width × height and fills `format`.
    [[nodiscard]] virtual OSErr Configure(int width, int height, CaptureFormat& format) = 0;
    [[nodiscard]] virtual OSErr Start() = 0;
    virtual void Stop() = 0;
    // Non-blocking: the newest frame since the previous call (data null when none came);
    // noDeviceForChannel once the camera is gone. The frame stays valid until the next call.
    [[nodiscard]] virtual OSErr NextFrame(CaptureFrame& frame) = 0;
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    // Appends this kind's cameras, in its own order.
    virtual void ListDevices(std::vector<CaptureDeviceInfo>& out) = 0;
    [[nodiscard]] virtual OSErr Open(const CaptureDeviceInfo& info,
                                     std::unique_ptr<CaptureDevice>& out) = 0;
};

// The backends in listing order (V4L2, then components, then the synthetic camera).
const std::vector<CaptureBackend*>& CaptureBackends();

// Every camera of every backend, in listing order. Names are UTF-8 (bytes that are not UTF-8 are
// read as Latin-1) and cut to 63 bytes on a whole character; names repeated across devices get
// " #2", " #3"... so that a name picks one camera.
std::vector<CaptureDeviceInfo> ListCaptureDevices();

// Backend factories, one per backend file.
CaptureBackend& CaptureV4L2Backend();
CaptureBackend& CaptureComponentsBackend();
CaptureBackend& CaptureSyntheticBackend();

// Tests: list only the synthetic camera, so that a machine's real cameras do not change results.
void SetOnlySyntheticCameraForTesting(bool only);

// --- The synthetic camera's script, for tests ---

struct SyntheticDeviceScript {
    std::string name = "Tessamo Test Camera";
    std::vector<std::string> inputs{"Test Pattern"};
    SInt16 width = 640;
    SInt16 height = 480;
    // Listed and openable only from this listing on (0: always).
    int appearsAfterListings = 0;
    // Frame numbers (from 0, counting every idle that wants a frame) that never arrive, that
    // arrive shorter than their format, or from which on the camera is unplugged.
    std::vector<int> droppedFrames;
    std::vector<int> shortFrames;
    int unplugAtFrame = -1;
    // Answered by Configure (no format it can deliver) or by Start (busy in another program).
    OSErr configureError = noErr;
    OSErr startError = noErr;
    // Paced: at most 30 frames per second of real time. Unpaced: a frame on every idle.
    bool paced = false;
};

// Replaces the built-in synthetic camera by these devices (an empty list: no synthetic camera).
void SetSyntheticScript(std::vector<SyntheticDeviceScript> devices);
// Back to the one built-in camera, paced.
void ResetSyntheticScript();

// The synthetic picture's frame `number` in '2vuy', rowBytes = 2 × width (width even).
void DrawSyntheticFrame(int number, int width, int height, UInt8* out);

} // namespace SGCapture
