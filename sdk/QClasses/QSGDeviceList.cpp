/*
 * Reads device and input names out of a sequence-grabber device list and steps through its inputs.
 * A step first tries the current device, then looks for the next or previous device that has
 * inputs, and finally GetDeviceInputNames refreshes both names from the new indices. InputCount is
 * the shared bound for these moves; it gives 0 for anything invalid, so the searches need no null
 * checks of their own. The object owns the list from Adopt until DisposeIF.
 */
#include "QClasses/QSGDeviceList.h"

#include "CoreX/CoreMachDebug.h"

#include <cstdio>
#include <cstring>

namespace {

// Limits the text to 63 bytes, because a Str63 holds one length byte and 63 characters; an 80-byte
// name is cut to its first 63. Bytes after the copied text are left as they were.
void CopyPascal(Str63 out, const unsigned char* in)
{
    const unsigned length = in[0] < 63 ? in[0] : 63;
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, in + 1, length);
}

// Lengths are compared first, so memcmp stays within both strings and leftover bytes after the
// text don't count.
bool PascalEqual(const unsigned char* a, const unsigned char* b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The length byte sets the size, as Pascal strings carry no terminating zero.
std::string AsText(const unsigned char* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

} // namespace

void QSGDeviceList::InputIterator::Empty()
{
    EmptyDevice();
    EmptyInput();
}

void QSGDeviceList::InputIterator::EmptyDevice()
{
    device = 0;
    // Zeroing the name also zeroes its length byte, which is what IsDeviceEmpty tests.
    std::memset(deviceName, 0, sizeof deviceName);
}

void QSGDeviceList::InputIterator::EmptyInput()
{
    input = 0;
    std::memset(inputName, 0, sizeof inputName);
}

bool QSGDeviceList::InputIterator::operator==(const InputIterator& other) const
{
    return device == other.device && input == other.input &&
           PascalEqual(deviceName, other.deviceName) && PascalEqual(inputName, other.inputName);
}

std::string QSGDeviceList::InputIterator::GetNameForUI() const
{
    char text[192];
    // Two 63-byte names and two six-character indices make 169 characters, which fits with the
    // terminator; snprintf cuts anything longer.
    std::snprintf(text, sizeof text, "Camera Device[%d]:'%s' Input[%d]:'%s' \n", device,
                  AsText(deviceName).c_str(), input, AsText(inputName).c_str());
    return text;
}

void QSGDeviceList::InputIterator::CoreDebugLog(const char* text) const
{
    CoreMachDebugLog("QSGDeviceList::InputIterator %s:%s\n", text != nullptr ? text : "",
                     GetNameForUI().c_str());
}

// The list held before is disposed first, so `list` must not be that same list.
void QSGDeviceList::Adopt(SeqGrabComponent component, SGDeviceList list)
{
    DisposeIF();
    mComponent = component;
    mDeviceList = list;
}

// The list is handed back through the component that made it, so this must run before that
// component is closed. Clearing both members makes a repeated call, including the destructor's, do
// nothing.
void QSGDeviceList::DisposeIF()
{
    if (mDeviceList != nullptr && mComponent != nullptr)
        (void)SGDisposeDeviceList(mComponent, mDeviceList);
    mDeviceList = nullptr;
    mComponent = nullptr;
}

// An invalid list is reported here, while IsValidDevice and InputCount treat it silently.
bool QSGDeviceList::GetDeviceNameCount(SInt16& count) const
{
    count = 0;
    if (!CoreVerify(IsValid()))
        return false;
    count = (*mDeviceList)->count;
    return true;
}

bool QSGDeviceList::IsValidDevice(SInt16 n) const
{
    // IsValid comes first so that the list handle is dereferenced only when it is set.
    return IsValid() && n >= 0 && n < (*mDeviceList)->count;
}

bool QSGDeviceList::GetDeviceName(SGDeviceName& out, SInt16 n) const
{
    std::memset(&out, 0, sizeof out);
    if (!IsValidDevice(n))
        return false;
    // This copies the whole entry, so `out` shares the `inputs` handle with the list and must not
    // dispose it.
    out = (*mDeviceList)->entry[n];
    return true;
}

bool QSGDeviceList::GetDeviceName(Str63 out, SInt16 n) const
{
    out[0] = 0;
    if (!IsValidDevice(n))
        return false;
    CopyPascal(out, (*mDeviceList)->entry[n].name);
    return true;
}

SInt16 QSGDeviceList::InputCount(SInt16 device) const
{
    if (!IsValidDevice(device))
        return 0;
    SGDeviceInputList inputs = (*mDeviceList)->entry[device].inputs;
    // A missing input list and a negative count both become 0, so callers can compare against the
    // result directly.
    return inputs != nullptr && (*inputs)->count > 0 ? (*inputs)->count : 0;
}

bool QSGDeviceList::GetDeviceInputNameCount(SInt16 n, SInt16& count) const
{
    count = 0;
    if (!IsValidDevice(n))
        return false;
    count = InputCount(n);
    return true;
}

bool QSGDeviceList::GetDeviceInputName(SInt16 n, SGDeviceInputName& out, SInt16 i) const
{
    std::memset(&out, 0, sizeof out);
    if (!IsValidDevice(n))
        return false;
    SGDeviceInputList deviceInputList = (*mDeviceList)->entry[n].inputs;
    // Unlike InputCount, which quietly gives 0, asking for a name on a device with no input list
    // is reported.
    if (!CoreVerify(deviceInputList))
        return false;
    const SInt16 deviceInputNameCount = InputCount(n);
    const SInt16 in_deviceNameIndex = i;
    // Only an index past the end is reported; a negative one fails silently.
    if (!CoreVerify(in_deviceNameIndex < deviceInputNameCount) || in_deviceNameIndex < 0)
        return false;
    out = (*deviceInputList)->entry[i];
    return true;
}

bool QSGDeviceList::GetDeviceInputName(SInt16 n, Str63 out, SInt16 i) const
{
    out[0] = 0;
    // Goes through the full entry so that the index checks live in one place; `out` stays an empty
    // string when they fail.
    SGDeviceInputName name;
    if (!GetDeviceInputName(n, name, i))
        return false;
    CopyPascal(out, name.name);
    return true;
}

bool QSGDeviceList::IsValidDeviceInput(const InputIterator& it) const
{
    SInt16 count = 0;
    if (!IsValid() || (*mDeviceList)->count <= 0 || !IsValidDevice(it.device))
        return false;
    count = InputCount(it.device);
    return count > 0 && it.input >= 0 && it.input < count;
}

bool QSGDeviceList::DeviceHasInputs(const InputIterator& it) const
{
    return InputCount(it.device) > 0;
}

// The device name is written before the input index is checked, so a failure at the input leaves
// the new device name beside the old input name. Use the names only after a true result.
bool QSGDeviceList::GetDeviceInputNames(InputIterator& iterator) const
{
    SInt16 deviceCount = 0;
    if (!CoreVerify(GetDeviceNameCount(deviceCount)))
        return false;
    if (!CoreVerify(iterator.device < deviceCount) || iterator.device < 0)
        return false;
    if (!CoreVerify(GetDeviceName(iterator.deviceName, iterator.device)))
        return false;
    SInt16 deviceInputCount = 0;
    if (!CoreVerify(GetDeviceInputNameCount(iterator.device, deviceInputCount)))
        return false;
    if (!CoreVerify(iterator.input < deviceInputCount) || iterator.input < 0)
        return false;
    bool fOk = false;
    return CoreVerify(fOk =
                          GetDeviceInputName(iterator.device, iterator.inputName, iterator.input));
}

// The walk rewrites `it` from its first step, so `name` must not point into the iterator. When
// several inputs share a name, the earliest in list order wins; without a match `it` ends past the
// last device.
bool QSGDeviceList::FindInputNamed(ConstStringPtr name, InputIterator& it) const
{
    if (name == nullptr)
        return false;
    for (bool more = GetFirstInput(it); more; more = GetNextInput(it)) {
        if (PascalEqual(it.inputName, name))
            return true;
    }
    return false;
}

bool QSGDeviceList::GetFirstInput(InputIterator& it) const
{
    it.Empty();
    if (!IsValid() || (*mDeviceList)->count <= 0)
        return false;
    // Empty has set both indices to 0, so device 0 needs no search if it has inputs. Otherwise
    // GetNextInput finds nothing on device 0 and goes on from device 1.
    if (InputCount(0) > 0)
        return GetDeviceInputNames(it);
    return GetNextInput(it);
}

bool QSGDeviceList::GetLastInput(InputIterator& it) const
{
    SInt16 deviceCount = 0;
    if (!GetDeviceNameCount(deviceCount) || !CoreVerify(deviceCount > 0))
        return false;
    it.Empty();
    it.device = static_cast<SInt16>(deviceCount - 1);
    const SInt16 inputs = InputCount(it.device);
    if (inputs > 0) {
        it.input = static_cast<SInt16>(inputs - 1);
        return GetDeviceInputNames(it);
    }
    // Input 0 makes GetPrevDeviceInput refuse, so the search moves straight to the devices before
    // this one.
    it.input = 0;
    return GetPrevInput(it);
}

// With devices of 2, 0 and 1 inputs the walk gives (0,0), (0,1), (2,0), then fails with device 3.
// A failed step leaves the old names in place.
bool QSGDeviceList::GetNextInput(InputIterator& it) const
{
    if (!IsValid())
        return false;
    if (GetNextDeviceInput(it) || GetNextDeviceWithInputs(it))
        return GetDeviceInputNames(it);
    return false;
}

bool QSGDeviceList::GetPrevInput(InputIterator& it) const
{
    if (!IsValid())
        return false;
    if (GetPrevDeviceInput(it) || GetPrevDeviceWithInputs(it))
        return GetDeviceInputNames(it);
    return false;
}

bool QSGDeviceList::GetNextDeviceWithInputs(InputIterator& it) const
{
    if (!IsValid())
        return false;
    const SInt16 count = (*mDeviceList)->count;
    // A device before the beginning restarts at 0, so a step forward after a failed backward walk
    // reaches the first camera again.
    for (SInt16 d = static_cast<SInt16>(it.device < 0 ? 0 : it.device + 1); d < count; ++d) {
        if (InputCount(d) > 0) {
            it.device = d;
            it.input = 0;
            return true;
        }
    }
    // Parking at `count` lets a later GetPrevDeviceWithInputs start from the last device.
    it.device = count;
    return false;
}

bool QSGDeviceList::GetPrevDeviceWithInputs(InputIterator& it) const
{
    if (!IsValid())
        return false;
    const SInt16 count = (*mDeviceList)->count;
    // An index far past the end is pulled back to the last device; `count` itself gets there by
    // the plain subtraction.
    for (SInt16 d = static_cast<SInt16>(it.device > count ? count - 1 : it.device - 1); d >= 0;
         --d) {
        if (const SInt16 inputs = InputCount(d); inputs > 0) {
            it.device = d;
            // Moving backwards enters a device at its last input, mirroring the forward step,
            // which enters at 0.
            it.input = static_cast<SInt16>(inputs - 1);
            return true;
        }
    }
    it.device = -1;
    return false;
}

bool QSGDeviceList::GetFirstDeviceInput(InputIterator& it) const
{
    if (InputCount(it.device) <= 0)
        return false;
    it.input = 0;
    return true;
}

bool QSGDeviceList::GetLastDeviceInput(InputIterator& it) const
{
    const SInt16 inputs = InputCount(it.device);
    if (inputs <= 0)
        return false;
    it.input = static_cast<SInt16>(inputs - 1);
    return true;
}

bool QSGDeviceList::GetNextDeviceInput(InputIterator& it) const
{
    // With two inputs, 0 steps to 1, and 1 is refused because 1 + 1 reaches the count. A refusal
    // leaves the indices alone, so the caller can go on to the next device.
    if (it.input < 0 || it.input + 1 >= InputCount(it.device))
        return false;
    ++it.input;
    return true;
}

bool QSGDeviceList::GetPrevDeviceInput(InputIterator& it) const
{
    // An input equal to the count is accepted as one past the end: with two inputs, 2 steps back
    // to 1.
    if (it.input <= 0 || it.input > InputCount(it.device))
        return false;
    --it.input;
    return true;
}
