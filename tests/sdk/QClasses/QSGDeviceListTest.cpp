/*
 * Builds small device lists in memory and checks how QSGDeviceList walks, searches and
 * bounds-checks them. ListFixture turns plain DeviceSpec values into the nested handles of the
 * sequence grabber layout, hands them to the list under test, and tears both down in its
 * destructor. The walk tests flatten an iteration into "device/input" strings, so that a whole
 * traversal is compared in one step. The remaining tests set or read the iterator's indices
 * directly and look at what is accepted, refused or cleared.
 */
#include "QClasses/QSGDeviceList.h"
#include "QuickTime/MacMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct DeviceSpec {
    std::string name;
    std::vector<std::string> inputs; // empty: the device has no input list
};

// Writes a length byte and then the characters, with no terminating zero: "b0" becomes 2, 'b',
// '0'. Nothing is checked here, so the text must fit both the target array and a length of at most
// 255.
void SetPascal(unsigned char* out, const std::string& text)
{
    out[0] = static_cast<unsigned char>(text.size());
    std::memcpy(out + 1, text.data(), text.size());
}

std::string Text(const unsigned char* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// A device list laid out as the sequence grabber gives it, owned by `list`.
class ListFixture {
public:
    explicit ListFixture(const std::vector<DeviceSpec>& devices)
    {
        mGrabber = OpenDefaultSequenceGrabber();
        // An empty list still gets room for one zeroed entry, while count below stays 0.
        const std::size_t n = devices.empty() ? 1 : devices.size();
        // The block is zero-filled, so a device skipped in the loop below keeps a null inputs
        // handle. That null is what "no input list" means in these tests.
        Handle h = NewHandleClear(
            static_cast<Size>(offsetof(SGDeviceListRecord, entry) + n * sizeof(SGDeviceName)));
        auto l = reinterpret_cast<SGDeviceList>(h);
        (*l)->count = static_cast<SInt16>(devices.size());
        for (std::size_t d = 0; d < devices.size(); ++d) {
            SetPascal((*l)->entry[d].name, devices[d].name);
            if (devices[d].inputs.empty())
                continue;
            // The header size comes from offsetof and the names are added to it, so the block
            // holds exactly as many entries as its count says.
            Handle ih = NewHandleClear(
                static_cast<Size>(offsetof(SGDeviceInputListRecord, entry) +
                                  devices[d].inputs.size() * sizeof(SGDeviceInputName)));
            auto il = reinterpret_cast<SGDeviceInputList>(ih);
            (*il)->count = static_cast<SInt16>(devices[d].inputs.size());
            for (std::size_t i = 0; i < devices[d].inputs.size(); ++i)
                SetPascal((*il)->entry[i].name, devices[d].inputs[i]);
            (*l)->entry[d].inputs = il;
        }
        // From here on the list answers for the nested handles; the fixture keeps only the
        // grabber, which it needs for closing.
        list.Adopt(mGrabber, l);
    }
    ~ListFixture()
    {
        // The list is disposed while the grabber it was adopted with is still open, so this call
        // has to stay ahead of the close.
        list.DisposeIF();
        CloseSequenceGrabber(mGrabber);
    }

    // Every camera of the forward walk as "device/input".
    std::vector<std::string> WalkForward() const
    {
        std::vector<std::string> out;
        QSGDeviceList::InputIterator it;
        // The iterator's names are read only after a call returned true; the first false ends the
        // walk.
        for (bool more = list.GetFirstInput(it); more; more = list.GetNextInput(it))
            out.push_back(Text(it.deviceName) + "/" + Text(it.inputName));
        return out;
    }
    std::vector<std::string> WalkBackward() const
    {
        std::vector<std::string> out;
        QSGDeviceList::InputIterator it;
        for (bool more = list.GetLastInput(it); more; more = list.GetPrevInput(it))
            out.push_back(Text(it.deviceName) + "/" + Text(it.inputName));
        return out;
    }

    QSGDeviceList list;

private:
    SeqGrabComponent mGrabber = nullptr;
};

using Walk = std::vector<std::string>;

} // namespace

TEST(QSGDeviceList, WalkSkipsDevicesWithoutInputsAndNeverWraps)
{
    struct Case {
        std::vector<DeviceSpec> devices;
        Walk forward;
    };
    // Devices without inputs stand at the front, at the end and side by side. In the third case A
    // and B are passed over before C, and D after it, so either direction finds C/c0 alone.
    const Case cases[] = {
        {{{"A", {}}, {"B", {"b0", "b1"}}, {"C", {"c0"}}}, {"B/b0", "B/b1", "C/c0"}},
        {{{"B", {"b0", "b1"}}, {"C", {}}}, {"B/b0", "B/b1"}},
        {{{"A", {}}, {"B", {}}, {"C", {"c0"}}, {"D", {}}}, {"C/c0"}},
        {{{"A", {}}}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        ListFixture f(c.devices);
        EXPECT_EQ(f.WalkForward(), c.forward);
        // Walking back must be the exact mirror, so the expectation is derived: B/b0, B/b1, C/c0
        // becomes C/c0, B/b1, B/b0.
        const Walk backward(c.forward.rbegin(), c.forward.rend());
        EXPECT_EQ(f.WalkBackward(), backward);
    }

    ListFixture f({{"A", {}}, {"B", {"b0", "b1"}}, {"C", {"c0"}}});
    QSGDeviceList::InputIterator it;
    // The first input is B/b0 although A comes before it. A step back therefore has to look past
    // A, find nothing and stop, not jump to c0.
    ASSERT_TRUE(f.list.GetFirstInput(it));
    EXPECT_FALSE(f.list.GetPrevInput(it)); // no wrap at the beginning
    ASSERT_TRUE(f.list.GetLastInput(it));
    EXPECT_EQ(Text(it.inputName), "c0");
    EXPECT_FALSE(f.list.GetNextInput(it)); // nor at the end
}

TEST(QSGDeviceList, FindInputNamedIsExact)
{
    // "Cam" comes before "cam", so a search that ignored case would stop at device 0 when asked
    // for "cam" and fail the first case.
    ListFixture f({{"A", {"Cam"}}, {"B", {"cam", "Camera"}}});
    struct Case {
        const char* name;
        bool found;
        SInt16 device, input;
    };
    // The length byte is a separate literal because a hex escape takes in all hex digits that
    // follow, and the 'c' and 'a' of "cam" are such digits. "Ca" and "Came" are beginnings of
    // stored names and must not match.
    const Case cases[] = {
        {"\x03"
         "cam",
         true, 1, 0},
        {"\x03"
         "Cam",
         true, 0, 0},
        {"\x06"
         "Camera",
         true, 1, 1},
        {"\x02"
         "Ca",
         false, 0, 0},
        {"\x04"
         "Came",
         false, 0, 0},
    };
    for (const Case& c : cases) {
        QSGDeviceList::InputIterator it;
        const bool found = f.list.FindInputNamed(reinterpret_cast<ConstStringPtr>(c.name), it);
        // Adding 1 skips the length byte, which leaves an ordinary C string for the failure
        // message.
        EXPECT_EQ(found, c.found) << c.name + 1;
        if (found && c.found) {
            EXPECT_EQ(it.device, c.device) << c.name + 1;
            EXPECT_EQ(it.input, c.input) << c.name + 1;
        }
    }
}

TEST(QSGDeviceList, ValidDeviceInputChecksBothIndices)
{
    ListFixture f({{"A", {}}, {"B", {"b0", "b1"}}});
    struct Case {
        SInt16 device, input;
        bool valid;
    };
    // Device 1 has inputs 0 and 1, so input 2 is one past its end. Device 0 exists but has no
    // input list, which makes even input 0 invalid there.
    const Case cases[] = {
        {1, 0, true},  {1, 1, true},  {1, 2, false},  {1, -1, false},
        {0, 0, false}, {2, 0, false}, {-1, 0, false},
    };
    for (const Case& c : cases) {
        QSGDeviceList::InputIterator it;
        it.device = c.device;
        it.input = c.input;
        EXPECT_EQ(f.list.IsValidDeviceInput(it), c.valid) << c.device << "/" << c.input;
    }
    QSGDeviceList empty;
    QSGDeviceList::InputIterator it;
    EXPECT_FALSE(empty.IsValidDeviceInput(it));
    // Starting at -1 shows that the failing call still writes 0 into count.
    SInt16 count = -1;
    EXPECT_FALSE(empty.GetDeviceNameCount(count));
    EXPECT_EQ(count, 0);
}

TEST(QSGDeviceList, InputNamesAndCountsRefuseBadIndices)
{
    ListFixture f({{"A", {}}, {"B", {"b0"}}});
    Str63 name{};
    SInt16 count = -1;
    // A device without an input list is a success with zero inputs, while index 2, one past the
    // last device, is a failure.
    EXPECT_TRUE(f.list.GetDeviceInputNameCount(0, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(f.list.GetDeviceInputNameCount(2, count));
    EXPECT_FALSE(f.list.GetDeviceInputName(0, name, 0)); // no input list
    EXPECT_FALSE(f.list.GetDeviceInputName(1, name, 1));
    EXPECT_FALSE(f.list.GetDeviceInputName(1, name, -1));
    EXPECT_TRUE(f.list.GetDeviceInputName(1, name, 0));
    EXPECT_EQ(Text(name), "b0");
    EXPECT_FALSE(f.list.GetDeviceName(name, 5));

    // Device 1 is valid but has one input only, so a good device index does not rescue the bad
    // input index.
    QSGDeviceList::InputIterator it;
    it.device = 1;
    it.input = 3;
    EXPECT_FALSE(f.list.GetDeviceInputNames(it));
}

TEST(QSGDeviceListIterator, EqualityEmptinessAndNameForUI)
{
    QSGDeviceList::InputIterator a;
    EXPECT_TRUE(a.IsEmpty());
    a.device = 1;
    SetPascal(a.deviceName, "B");
    a.input = 1;
    SetPascal(a.inputName, "b1");
    EXPECT_FALSE(a.IsEmpty());
    QSGDeviceList::InputIterator b = a;
    EXPECT_TRUE(a == b);
    SetPascal(b.inputName, "b2");
    EXPECT_FALSE(a == b); // same indices, other name

    // Each text is the caller's own: a later call does not change an earlier one.
    const std::string first = a.GetNameForUI();
    const std::string second = b.GetNameForUI();
    EXPECT_EQ(first, "Camera Device[1]:'B' Input[1]:'b1' \n");
    EXPECT_EQ(second, "Camera Device[1]:'B' Input[1]:'b2' \n");

    // Clearing the input leaves the device half of the iterator in place.
    a.EmptyInput();
    EXPECT_TRUE(a.IsInputEmpty());
    EXPECT_FALSE(a.IsDeviceEmpty());
}
