// The Pellow5 digitizer: the software digitizer base over the shared default camera, paced to
// the requested frame rate by the wall clock.
#pragma once

#include "component/LeopardCamDevice.h"

#include "QVDigX/QSoftVDigXBase.h"

// The base drives the protected Device hooks; this class supplies the camera and decides when a
// frame is due.
class QSoftVDigX : public QSoftVDigXBase {
public:
    using device_t = LEOPARD_CAM_DEVICE;
    // Constants, so every instance reports the same pair of identifiers.
    static constexpr UInt64 kUniqueDeviceID = 0xDEEDDEADD00D0001ull;
    static constexpr UInt64 kUniqueInputID = 1;

    QSoftVDigX();

    ComponentResult GetUniqueIDs(UInt64* outDeviceID, UInt64* outInputID) override;
    ComponentResult SelectUniqueIDs(const UInt64* inDeviceID, const UInt64* inInputID) override;
    ComponentResult SetFrameRate(Fixed framesPerSecond) override;

    float MinFrameInterval() const { return _minFrameInterval; }
    const device_t& Device() const { return _device; }

protected:
    bool DeviceConnect() override;
    void DeviceDisconnect() override;
    OSErr DeviceCreateImageDescription() override;
    void DeviceGetMaxSrcRect(Rect& maxSrcRect) override;
    // The caller should zero the count first: a call before the interval has passed answers noErr
    // and leaves all three outputs unchanged.
    OSErr DeviceGetFrame(UInt8* queuedFrameCount, Ptr* theData, SInt32* dataSize) override;
    OSErr DeviceGetName(StringPtr name, SInt32 input) override;
    OSErr DeviceReleaseFrameBuffer(Ptr buffer) override;
    OSErr DeviceSetCompressionOnOff(bool state) override;

private:
    // Held by value, so destroying the digitizer also disconnects the device.
    device_t _device;
    // In microseconds, unlike _minFrameInterval, which is in seconds.
    double _lastFrameTime;
    float _minFrameInterval = 1.0f / 30.0f;
};
