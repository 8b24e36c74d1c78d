// One sequence-grabber device list with the inputs of every device, and the camera walk over it.
//
// A camera is one input of one device. The walk visits devices in list order and, within a
// device, its inputs in order; devices without inputs are skipped and there is no wrap at either
// end. A failed step leaves the iterator's indices past the end (or before the beginning):
// callers stop there. Failures are reported through the verify log. Main thread only.
#pragma once

#include "QuickTime/SequenceGrabber.h"

#include <string>

class QSGDeviceList {
public:
    // Names one camera: device index and name, input index and name (Pascal strings).
    struct InputIterator {
        SInt16 device = 0;
        Str63 deviceName{};
        SInt16 input = 0;
        Str63 inputName{};

        void Empty();
        void EmptyDevice();
        void EmptyInput();
        bool IsEmpty() const { return IsDeviceEmpty() && IsInputEmpty(); }
        bool IsDeviceEmpty() const { return device == 0 && deviceName[0] == 0; }
        bool IsInputEmpty() const { return input == 0 && inputName[0] == 0; }
        // Both indices and both names equal, byte for byte.
        bool operator==(const InputIterator& other) const;

        // "Camera Device[%d]:'%s' Input[%d]:'%s' \n" with both indices and names.
        std::string GetNameForUI() const;
        // Writes "QSGDeviceList::InputIterator <text>:<name for UI>\n" to the debug log.
        void CoreDebugLog(const char* text) const;
    };

    QSGDeviceList() = default;
    ~QSGDeviceList() { DisposeIF(); }
    QSGDeviceList(const QSGDeviceList&) = delete;
    QSGDeviceList& operator=(const QSGDeviceList&) = delete;

    // Takes ownership of a list that `component` made; the list held before is disposed.
    void Adopt(SeqGrabComponent component, SGDeviceList list);
    void DisposeIF();

    bool IsValid() const { return mDeviceList != nullptr && mComponent != nullptr; }
    SGDeviceList GetDeviceList() const { return mDeviceList; }

    bool GetDeviceNameCount(SInt16& count) const;
    bool IsValidDevice(SInt16 n) const;
    bool IsValidDevice(const InputIterator& it) const { return IsValidDevice(it.device); }
    bool GetDeviceName(SGDeviceName& out, SInt16 n) const;
    bool GetDeviceName(Str63 out, SInt16 n) const;
    // 0 for a device without an input list; false for an invalid device.
    bool GetDeviceInputNameCount(SInt16 n, SInt16& count) const;
    bool GetDeviceInputName(SInt16 n, SGDeviceInputName& out, SInt16 i) const;
    bool GetDeviceInputName(SInt16 n, Str63 out, SInt16 i) const;
    // The iterator names an existing input of an existing device.
    bool IsValidDeviceInput(const InputIterator& it) const;
    bool DeviceHasInputs(const InputIterator& it) const;
    // Fills both names from the two indices.
    bool GetDeviceInputNames(InputIterator& it) const;
    // From the first camera on, the first whose input name equals `name` (length included).
    bool FindInputNamed(ConstStringPtr name, InputIterator& it) const;

    bool GetFirstInput(InputIterator& it) const;
    bool GetLastInput(InputIterator& it) const;
    bool GetNextInput(InputIterator& it) const;
    bool GetPrevInput(InputIterator& it) const;
    bool GetNextDeviceWithInputs(InputIterator& it) const;
    bool GetPrevDeviceWithInputs(InputIterator& it) const;
    // Within the iterator's device only; indices only.
    bool GetFirstDeviceInput(InputIterator& it) const;
    bool GetLastDeviceInput(InputIterator& it) const;
    bool GetNextDeviceInput(InputIterator& it) const;
    bool GetPrevDeviceInput(InputIterator& it) const;

private:
    SInt16 InputCount(SInt16 device) const; // 0 for an invalid device

    SGDeviceList mDeviceList = nullptr;
    SeqGrabComponent mComponent = nullptr;
};
