/*
 * Exercises the Component Manager with a component that lives in the test process, and the file
 * check with edited copies of a real shared object. Opening, calling and closing an instance all
 * end up in RecorderEntry, which writes what it sees into the shared sRecorder; tests that read it
 * reset it first. Registrations are not undone here, so each test uses subtypes of its own to keep
 * its searches apart. The ELF cases each start from the same good bytes and spoil one thing.
 */
#include "QuickTime/Components.h"

#include "ElfTestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <link.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A component of this process that records the calls it gets. Its open call makes storage and
// fails when `failOpen` is set; the close call frees the storage.
struct Recorder {
    // The selectors in the order they came, which shows whether a close followed a failed open.
    std::vector<SInt16> calls;
    bool failOpen = false;
    // Goes up at each open and down at each close that is given storage; 0 at the end means that
    // every storage made came back.
    int storageLive = 0;
    Handle lastCloseStorage = nullptr;
    // The instance count as read inside the open call; -1 means that no open call has been made
    // since the reset.
    SInt32 instancesSeenAtOpen = -1;
};
// The entry point is a plain function without a context argument, so its records have to be
// static.
Recorder sRecorder;
// Only the address is used, as something for the storage handle to point at.
char sStorageByte;

// Dispatches on the selector: open, close and version are the manager's own requests, 7 is this
// component's one function, and others get badComponentSelector.
ComponentResult RecorderEntry(ComponentParameters* params, Handle storage)
{
    sRecorder.calls.push_back(params->what);
    switch (params->what) {
    case kComponentOpenSelect: {
        auto self = ComponentCall::FromSlot<ComponentInstance>(params->params[0]);
        // Counts through the instance itself, cast to a Component, while its open call is still
        // running.
        sRecorder.instancesSeenAtOpen = CountComponentInstances(reinterpret_cast<Component>(self));
        // A Handle is a pointer to a pointer, so the inner pointer has to outlive this call and is
        // static. All instances share it; the tests only ask whether the storage is null.
        static char* master = &sStorageByte;
        SetComponentInstanceStorage(self, &master);
        ++sRecorder.storageLive;
        // The storage is set before the failure is returned, so a failed open leaves something for
        // the close call to free.
        return sRecorder.failOpen ? -108 : noErr;
    }
    case kComponentCloseSelect:
        sRecorder.lastCloseStorage = storage;
        // A close that arrives without storage does not lower the count, and the test's check for
        // 0 then fails.
        if (storage != nullptr)
            --sRecorder.storageLive;
        return noErr;
    case kComponentVersionSelect:
        return 0x30002;
    case 7: // adds its two arguments
        // Each slot is read with the type the caller passed. With SInt16 -5 and SInt32 100000 the
        // sum is 99995, which also shows that the sign survives.
        return ComponentCall::FromSlot<SInt16>(params->params[0]) +
               ComponentCall::FromSlot<SInt32>(params->params[1]);
    default:
        return badComponentSelector;
    }
}

// Registers RecorderEntry under the given subtype. The flags 0x5 have bits 0 and 2 set and bit 1
// clear, which the search test relies on.
Component RegisterRecorder(OSType subType, const char* const* strings = nullptr, UInt32 count = 0)
{
    const ComponentDescription description{FOUR_CHAR_CODE("test"), subType, FOUR_CHAR_CODE("Tess"),
                                           0x5, 0};
    return RegisterComponentRoutine(&description, &RecorderEntry, "Recorder", strings, count);
}

// Opens two instances of one component and closes them in turn, checking the count at each step.
TEST(ComponentManager, InstancesAreCountedFromBeforeTheirOpenCallUntilClosed)
{
    sRecorder = Recorder{};
    Component c = RegisterRecorder(FOUR_CHAR_CODE("cnt1"));
    ASSERT_NE(c, nullptr);
    ComponentInstance first = nullptr;
    ASSERT_EQ(OpenAComponent(c, &first), noErr);
    // The instance already counts while its own open call runs: 1 for the first, and 2 for the
    // second below.
    EXPECT_EQ(sRecorder.instancesSeenAtOpen, 1);
    ComponentInstance second = OpenComponent(c);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(sRecorder.instancesSeenAtOpen, 2);
    EXPECT_EQ(CountComponentInstances(c), 2);
    // An instance stands for its component.
    EXPECT_EQ(CountComponentInstances(reinterpret_cast<Component>(first)), 2);

    EXPECT_EQ(GetComponentVersion(first), 0x30002);
    EXPECT_EQ(CallComponent(first, 7, SInt16{-5}, SInt32{100000}), 99995);
    EXPECT_NE(GetComponentInstanceStorage(first), nullptr);

    EXPECT_EQ(CloseComponent(first), noErr);
    EXPECT_EQ(CountComponentInstances(c), 1);
    EXPECT_EQ(CloseComponent(second), noErr);
    EXPECT_EQ(CountComponentInstances(c), 0);
    EXPECT_EQ(sRecorder.storageLive, 0);
    // A closed instance takes no more calls.
    EXPECT_EQ(CallComponent(first, 7, SInt16{1}, SInt32{1}), badComponentInstance);
    // CloseComponent returns the short OSErr, so the expected code is cut to the same type before
    // the comparison.
    EXPECT_EQ(CloseComponent(first), static_cast<OSErr>(badComponentInstance));
}

// A failing open still gets a close call, which receives the storage that the open call had set.
TEST(ComponentManager, AFailedOpenIsClosedWithItsStorageAndStopsCounting)
{
    sRecorder = Recorder{};
    Component c = RegisterRecorder(FOUR_CHAR_CODE("fail"));
    sRecorder.failOpen = true;
    // Starts as a non-null value, so the check below proves that the failed open cleared it.
    ComponentInstance instance = reinterpret_cast<ComponentInstance>(1);
    EXPECT_EQ(OpenAComponent(c, &instance), -108);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(CountComponentInstances(c), 0);
    EXPECT_EQ(sRecorder.calls, (std::vector<SInt16>{kComponentOpenSelect, kComponentCloseSelect}));
    EXPECT_NE(sRecorder.lastCloseStorage, nullptr);
    EXPECT_EQ(sRecorder.storageLive, 0);

    // Nothing stays behind to refuse the next open.
    sRecorder.failOpen = false;
    ComponentInstance next = OpenComponent(c);
    ASSERT_NE(next, nullptr);
    // This would be 2 if the failed instance were still counted.
    EXPECT_EQ(sRecorder.instancesSeenAtOpen, 1);
    EXPECT_EQ(CloseComponent(next), noErr);
}

// A zero type, subtype or manufacturer matches anything, and flags are compared only in the bits
// that the mask selects.
TEST(ComponentManager, FindMatchesTheNonZeroFieldsAndTheMaskedFlags)
{
    Component a = RegisterRecorder(FOUR_CHAR_CODE("fnd1"));
    Component b = RegisterRecorder(FOUR_CHAR_CODE("fnd2"));
    struct Case {
        ComponentDescription looking;
        Component expected;
    };
    // The last two numbers of a description are flags and mask. The components have flags 0x5:
    // asking for 0x2 under mask 0x2 compares 0x5 & 0x2 = 0 with 2 and fails, while under mask 0
    // the same flags are ignored.
    const Case cases[] = {
        {{FOUR_CHAR_CODE("test"), FOUR_CHAR_CODE("fnd1"), 0, 0, 0}, a},
        {{0, FOUR_CHAR_CODE("fnd2"), FOUR_CHAR_CODE("Tess"), 0, 0}, b},
        {{0, FOUR_CHAR_CODE("fnd2"), FOUR_CHAR_CODE("Othr"), 0, 0}, nullptr},
        {{0, FOUR_CHAR_CODE("fnd1"), 0, 0x1, 0x1}, a},       // flag bit 0 set, as registered
        {{0, FOUR_CHAR_CODE("fnd1"), 0, 0x2, 0x2}, nullptr}, // flag bit 1 asked, not set
        {{0, FOUR_CHAR_CODE("fnd1"), 0, 0x2, 0x0}, a},       // unmasked flags do not count
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNextComponent(nullptr, &c.looking), c.expected);

    const ComponentDescription anyTest{FOUR_CHAR_CODE("test"), 0, 0, 0, 0};
    // Starting from `a` the search goes on behind it and does not return `a` again; starting from
    // null, as above, it begins at the first component.
    EXPECT_EQ(FindNextComponent(a, &anyTest), b); // registration order
    const ComponentDescription subA{0, FOUR_CHAR_CODE("fnd1"), 0, 0, 0};
    EXPECT_EQ(CountComponents(&subA), 1);
}

// The strings given at registration are read back as list 200, counted from 1; index 0, an index
// past the end and another list are not found.
TEST(ComponentManager, StringListTwoHundredByIndexFromOne)
{
    const std::string longText(300, 'x');
    const char* strings[] = {"Device name", "Description name", longText.c_str()};
    Component c = RegisterRecorder(FOUR_CHAR_CODE("strs"), strings, 3);
    struct Case {
        SInt16 list, index;
        OSErr expected;
        std::string text;
    };
    const Case cases[] = {
        {200, 1, noErr, "Device name"},
        {200, 2, noErr, "Description name"},
        {200, 3, noErr, std::string(255, 'x')}, // cut to a Pascal string's 255 bytes
        {200, 0, resNotFound, ""},
        {200, 4, resNotFound, ""},
        {201, 1, resNotFound, ""},
    };
    for (const Case& k : cases) {
        Str255 out = {};
        // A length left over from before. Failing calls must set it to 0, or the comparison with
        // the empty text would see 99 bytes.
        out[0] = 99;
        EXPECT_EQ(GetComponentIndString(c, out, k.list, k.index), k.expected) << k.index;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out + 1), out[0]), k.text);
    }
    EXPECT_EQ(GetComponentIndString(c, nullptr, 200, 1), paramErr);
    Str255 out;
    // The address of a local buffer stands for a component that was never registered.
    EXPECT_EQ(GetComponentIndString(reinterpret_cast<Component>(&out), out, 200, 1),
              invalidComponentID);
}

// Eight bytes hold seven characters and the terminator, so the identifier is cut to \"com.cor\"
// and the call still succeeds.
TEST(ComponentManager, HostIdentifierIsCopiedCutAndCleared)
{
    char out[8];
    SetComponentHostBundleIdentifier("com.corvane.Pellow");
    EXPECT_TRUE(GetComponentHostBundleIdentifier(out, sizeof(out)));
    EXPECT_STREQ(out, "com.cor");
    SetComponentHostBundleIdentifier(nullptr);
    EXPECT_FALSE(GetComponentHostBundleIdentifier(out, sizeof(out)));
    // Without an identifier the call fails but still empties the buffer, so the earlier text does
    // not remain.
    EXPECT_STREQ(out, "");
}

TEST(ComponentManager, FilesThatAreNotComponentsAreRefused)
{
    const std::string folder = TessamoTest::MakeTempFolder("components");
    const std::string garbage = folder + "/garbage.so";
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before it is registered.
    std::ofstream(garbage) << "not an ELF file";
    EXPECT_EQ(RegisterComponentFile(garbage.c_str()), nullptr);
    EXPECT_EQ(RegisterComponentFile((folder + "/missing.so").c_str()), nullptr);
    EXPECT_EQ(RegisterComponentFile(nullptr), nullptr);
    // A loadable shared object without a registration record.
    const char* libm = "/lib/x86_64-linux-gnu/libm.so.6";
    // The path exists only on some systems; elsewhere this check is left out.
    if (std::ifstream(libm).good()) {
        EXPECT_EQ(RegisterComponentFile(libm), nullptr);
    }
}

// The bytes of a shared object known to load: the library of the Component Manager itself.
std::string LoadableSharedObject()
{
    // dladdr names the file that the function's address was loaded from, so no build path has to
    // be written here.
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<const void*>(&CheckComponentFile), &info), 0);
    return TessamoTest::ReadFile(info.dli_fname);
}

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

// Edits the ELF header of `bytes` in place.
void EditHeader(std::string& bytes, const std::function<void(Header&)>& edit)
{
    // Copied out and back, because the string's bytes are not a Header object and need not be
    // aligned like one.
    Header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    edit(header);
    std::memcpy(bytes.data(), &header, sizeof header);
}

// Edits the first program header of type `type`.
void EditSegment(std::string& bytes, ElfW(Word) type,
                 const std::function<void(ProgramHeader&)>& edit)
{
    // Finds the table through e_phoff and walks its e_phnum entries, so the header of `bytes` has
    // to be intact when this is called.
    Header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment;
        char* at = bytes.data() + header.e_phoff + static_cast<std::size_t>(i) * sizeof segment;
        std::memcpy(&segment, at, sizeof segment);
        if (segment.p_type != type)
            continue;
        edit(segment);
        std::memcpy(at, &segment, sizeof segment);
        return;
    }
    // Without this, a missing segment would leave the bytes unchanged and the case would quietly
    // test a good file.
    ADD_FAILURE() << "no segment of type " << type;
}

TEST(ComponentManager, OnlyWholeSharedObjectsOfThisMachineReachTheLoader)
{
    const std::string good = LoadableSharedObject();
    // The cases below copy and edit a whole ELF header, so there must be one.
    ASSERT_GT(good.size(), sizeof(Header));
    // Each edit works on a new copy of the good bytes, so that the cases do not add up.
    const auto edited = [&good](const std::function<void(std::string&)>& edit) {
        std::string bytes = good;
        edit(bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        // A piece of the expected message, not all of it; it makes sure the file was refused for
        // the intended reason.
        const char* reason; // null: accepted
    };
    const Case cases[] = {
        {"a whole shared object", good, nullptr},
        {"truncated inside its loadable segments", TessamoTest::Truncated(good), "past the end"},
        {"only its ELF header", good.substr(0, sizeof(Header)), "program headers"},
        {"a text file", "This is not a component.\n", "not an ELF file"},
        {"empty", "", "not an ELF file"},
        {"another architecture", TessamoTest::ForAnotherMachine(good), "another kind of machine"},
        {"the other word size", edited([](std::string& b) {
             EditHeader(b, [](Header& h) {
                 // Switches to the class that the file does not have, so the case works in 32-bit
                 // and 64-bit builds alike.
                 h.e_ident[EI_CLASS] = h.e_ident[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
             });
         }),
         "another kind of machine"},
        {"an executable",
         edited([](std::string& b) { EditHeader(b, [](Header& h) { h.e_type = ET_EXEC; }); }),
         "not a shared object"},
        {"program headers past the end", edited([](std::string& b) {
             // The table starts inside the file, but the eight bytes left cannot hold a program
             // header.
             EditHeader(b, [&b](Header& h) { h.e_phoff = b.size() - 8; });
         }),
         "program headers"},
        {"program headers that overflow", edited([](std::string& b) {
             // The offset is 17 below the wrap to 0. Adding one 56-byte program header of a 64-bit
             // file gives 39, so comparing a wrapped sum with the file size would let this
             // through.
             EditHeader(b, [](Header& h) { h.e_phoff = ~ElfW(Off){0} - 16; });
         }),
         "program headers"},
        {"a loadable segment past the end", edited([](std::string& b) {
             // The size alone is larger than the whole file, whatever the segment's offset is.
             EditSegment(b, PT_LOAD, [&b](ProgramHeader& p) { p.p_filesz = b.size() + 4096; });
         }),
         "past the end"},
        {"a loadable segment whose end overflows", edited([](std::string& b) {
             // As with the table above, offset plus size wraps round to a small number and must
             // not pass for an end inside the file.
             EditSegment(b, PT_LOAD, [](ProgramHeader& p) { p.p_offset = ~ElfW(Off){0} - 8; });
         }),
         "past the end"},
        {"a dynamic section past the end", edited([](std::string& b) {
             // Starts exactly at the end of the file, so not even its first byte is there.
             EditSegment(b, PT_DYNAMIC, [&b](ProgramHeader& p) { p.p_offset = b.size(); });
         }),
         "past the end"},
    };
    const std::string folder = TessamoTest::MakeTempFolder("elf");
    for (const Case& c : cases) {
        const std::string path = folder + "/candidate.so";
        // Truncating matters because all cases use one path: a short case after a long one would
        // otherwise keep the old tail.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        char why[160] = "";
        // Acceptance is expected exactly for the case without a reason.
        EXPECT_EQ(CheckComponentFile(fd, why, sizeof why), c.reason == nullptr) << c.what;
        if (c.reason != nullptr) {
            EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << c.what << ": " << why;
        }
        ::close(fd);
    }
    // Not a file at all.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory opens like a file but is refused; the caller may also pass no buffer for the
    // message.
    EXPECT_FALSE(CheckComponentFile(dir, nullptr, 0));
    ::close(dir);
}

TEST(ComponentManager, FolderPathsFollowXdgDataHome)
{
    char user[1024], local[1024], system[1024];
    GetComponentFolderPaths(user, local, system);
    // XDG_DATA_HOME has to be set in the test's environment, as getenv returns null otherwise.
    // Only the user's folder follows it; the other two are fixed paths.
    EXPECT_EQ(std::string(user),
              std::string(std::getenv("XDG_DATA_HOME")) + "/QuickTime/Components");
    EXPECT_STREQ(local, "/usr/local/lib/QuickTime/Components");
    EXPECT_STREQ(system, "/usr/lib/QuickTime/Components");
}

} // namespace
