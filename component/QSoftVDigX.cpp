/*
 * Answers the digitizer base's device hooks by passing them to the camera device, and adds the
 * frame pacing. The frame rate sets a minimum interval, both when the image description is made
 * and when the rate changes. DeviceGetFrame compares that interval with the time since the last
 * frame delivered, and asks the device only when it has passed.
 */
#include "component/QSoftVDigX.h"

#include "Carbon/Timer.h"
#include "CoreX/CoreMachDebug.h"

namespace {

double NowMicroseconds()
{
    UnsignedWide now{};
    Microseconds(&now);
    // A double holds whole microseconds exactly up to 2 to the 53rd, so no precision is lost in
    // practice.
    return static_cast<double>((static_cast<UInt64>(now.hi) << 32) | now.lo);
}

} // namespace

QSoftVDigX::QSoftVDigX() : _lastFrameTime(NowMicroseconds()) {}

bool QSoftVDigX::DeviceConnect()
{
    (void)_device.Connect();
    // Must follow Connect, which rewrites the name and would drop the suffix.
    _device.SetDeviceNameSuffix(" (Leopard)");
    return true;
}

void QSoftVDigX::DeviceDisconnect()
{
    _device.Disconnect();
}

OSErr QSoftVDigX::DeviceCreateImageDescription()
{
    _devicePixelFormat = device_t::kPixelFormat;
    OSErr result = noErr;
    (void)CoreVerifyOSErr(result = CreateImageDescription(device_t::kFrameWidthPixels,
                                                          device_t::kFrameHeightPixels,
                                                          _devicePixelFormat));
    // The rate is 16.16 fixed point: 30 frames a second is 1966080, giving 0.0333 seconds. A rate
    // of zero keeps the earlier interval instead of dividing by it.
    if (_frameRate > 0)
        _minFrameInterval = static_cast<float>(65536.0 / _frameRate);
    return noErr;
}

void QSoftVDigX::DeviceGetMaxSrcRect(Rect& maxSrcRect)
{
    _device.GetMaxSrcRectFromDevice(&maxSrcRect);
}

OSErr QSoftVDigX::DeviceGetFrame(UInt8* queuedFrameCount, Ptr* theData, SInt32* dataSize)
{
    const double elapsed = (NowMicroseconds() - _lastFrameTime) / 1000.0 / 1000.0;
    // Too early is not an error: the outputs stay as the caller set them.
    if (elapsed < _minFrameInterval)
        return noErr;
    const OSErr result = _device.GetFrame(queuedFrameCount, theData, dataSize);
    // The clock restarts only when a frame was delivered, and is read after the fetch, so time
    // spent fetching is not counted in the next interval.
    if (*queuedFrameCount != 0)
        _lastFrameTime = NowMicroseconds();
    return result;
}

OSErr QSoftVDigX::DeviceGetName(StringPtr name, SInt32 input)
{
    return _device.GetDeviceName(name, input);
}

OSErr QSoftVDigX::DeviceReleaseFrameBuffer(Ptr buffer)
{
    return _device.ReleaseCompressBuffer(buffer);
}

OSErr QSoftVDigX::DeviceSetCompressionOnOff(bool state)
{
    _device.SetCompressionOnOff(state ? 1 : 0);
    return noErr;
}

ComponentResult QSoftVDigX::GetUniqueIDs(UInt64* outDeviceID, UInt64* outInputID)
{
    if (!CoreVerify(outDeviceID && outInputID))
        return qtParamErr;
    *outDeviceID = kUniqueDeviceID;
    *outInputID = kUniqueInputID;
    return noErr;
}

ComponentResult QSoftVDigX::SelectUniqueIDs(const UInt64*, const UInt64*)
{
    // There is a single fixed device and input, so the arguments are ignored.
    return noErr;
}

// The interval follows the rate only when the base took it: a refused rate leaves the pacing as
// it was.
ComponentResult QSoftVDigX::SetFrameRate(Fixed framesPerSecond)
{
    const ComponentResult result = QSoftVDigXBase::SetFrameRate(framesPerSecond);
    if (result == noErr && _frameRate > 0)
        _minFrameInterval = static_cast<float>(65536.0 / _frameRate);
    return result;
}
