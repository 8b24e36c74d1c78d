// The built Pellow5 module, found in the user component folder and opened through the Component
// Manager by the host "com.corvane.Pellow", driven with the calls a sequence grabber makes, its
// frames decoded into a 32-bit world.
#include "QTKit/QTCaptureSource.h"
#include "QuickTime/Components/VideoDigitizer.h"

#include "ElfTestFiles.h"
#include "InstallModule.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef PELLOW5_MODULE_PATH
#error "PELLOW5_MODULE_PATH names the built module"
#endif

namespace {

// Drives the module directly with digitizer calls, and inspects the loaded library with dlopen,
// dlinfo and dlsym. The suite fills the component folder once; each test then begins with a
// component search, which also gets the module loaded. In the host test the time base reads a
// FakeClock that moves only when the test adds to it, while short sleeps let real time pass as
// well. Each frame is asked for, polled until done, checked, decoded and only then released.
struct FakeClock {
    UInt64 microseconds = 0;
    // Static, so it can serve as a plain callback; the refcon is the clock, which has to live as
    // long as the time base reading it.
    static UInt64 Read(void* refcon) { return static_cast<FakeClock*>(refcon)->microseconds; }
};

std::string PascalText(const unsigned char* s)
{
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

class ModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Installed as `make install-component` would, before the registry first looks, beside
        // files that must not reach the loader: a truncated copy, a text file and a copy built
        // for another architecture (sorted before and after the good module).
        const std::string module = TessamoTest::ReadFile(PELLOW5_MODULE_PATH);
        TessamoTest::InstallComponentFile(TessamoTest::Truncated(module), "Broken.so");
        TessamoTest::InstallComponentFile(TessamoTest::ForAnotherMachine(module), "Other.so");
        TessamoTest::InstallComponentFile(module, "Pellow5.so");
        // Carries the .so ending like the others, so only its contents show that it is not a
        // module.
        TessamoTest::InstallComponentFile("Notes about the camera plug-in.\n", "ReadMe.so");
        SetComponentHostBundleIdentifier("com.corvane.Pellow");
    }

    // The installed module as the registry loaded it (a handle to close); null when it is not
    // loaded.
    static void* LoadedModule()
    {
        // The search comes first because it makes the registry load the folder's modules.
        if (FindPellow5() == nullptr)
            return nullptr;
        const std::string path =
            std::string(std::getenv("XDG_DATA_HOME")) + "/QuickTime/Components/Pellow5.so";
        // RTLD_NOLOAD never loads anything: it gives a handle only if the library is already in
        // the process. That handle is one more reference, so the caller's dlclose drops just that
        // one and the registry keeps its own.
        return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    }

    // Leaves every field but the type at zero to match any digitizer, then compares names; null
    // when none fits.
    static Component FindPellow5()
    {
        const ComponentDescription looking{videoDigitizerComponentType, 0, 0, 0, 0};
        for (Component c = FindNextComponent(nullptr, &looking); c != nullptr;
             c = FindNextComponent(c, &looking)) {
            char name[64];
            if (GetComponentInfo(c, nullptr, name, sizeof(name), nullptr, 0) == noErr &&
                std::string(name) == "Pellow5")
                return c;
        }
        return nullptr;
    }
};

TEST_F(ModuleTest, TheComponentFolderHoldsPellow5WithItsStrings)
{
    Component pellow5 = FindPellow5();
    ASSERT_NE(pellow5, nullptr);
    ComponentDescription description{};
    ASSERT_EQ(GetComponentInfo(pellow5, &description, nullptr, 0, nullptr, 0), noErr);
    EXPECT_EQ(description.componentType, FOUR_CHAR_CODE("vdig"));
    Str255 text;
    ASSERT_EQ(GetComponentIndString(pellow5, text, 200, 1), noErr);
    EXPECT_EQ(PascalText(text), "Pellow5");
}

TEST_F(ModuleTest, DamagedFilesInTheFolderAreSkippedWithOneLineEachWhileTheGoodModuleLoads)
{
    ASSERT_NE(FindPellow5(), nullptr); // the first look at the folders
    // A second look reports the files again: each skipped with one line, none loaded.
    ::testing::internal::CaptureStderr();
    RegisterComponentFolders();
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The leading slash ties each match to a whole file name at the end of a path.
    const char* const damaged[] = {"/Broken.so", "/Other.so", "/ReadMe.so"};
    for (const char* name : damaged) {
        const std::size_t at = log.find(name);
        ASSERT_NE(at, std::string::npos) << name << " in:\n" << log;
        // Searches backwards from the file name, so the word has to stand before it in the log.
        EXPECT_NE(log.rfind("skipped", at), std::string::npos) << name;
        EXPECT_EQ(log.find(name, at + 1), std::string::npos) << name; // one line
    }
    // The module that loaded earlier is not reported on the second look.
    EXPECT_EQ(log.find("Pellow5.so"), std::string::npos);
    const ComponentDescription digitizers{videoDigitizerComponentType, 0, 0, 0, 0};
    // Exactly one: no damaged file registered a component, and the second look did not register
    // Pellow5 twice.
    EXPECT_EQ(CountComponents(&digitizers), 1);
}

TEST_F(ModuleTest, TheInstalledModuleCarriesNoLibraryPathIntoTheBuildTree)
{
    void* module = LoadedModule();
    ASSERT_NE(module, nullptr);
    // The search path list varies in length, so the first call only asks how many bytes it needs.
    Dl_serinfo size{};
    ASSERT_EQ(dlinfo(module, RTLD_DI_SERINFOSIZE, &size), 0);
    std::vector<char> buffer(size.dls_size);
    auto* paths = reinterpret_cast<Dl_serinfo*>(buffer.data());
    // Asked again on the real buffer: RTLD_DI_SERINFO expects the size and count fields to be
    // filled in before it writes the paths.
    ASSERT_EQ(dlinfo(module, RTLD_DI_SERINFOSIZE, paths), 0);
    ASSERT_EQ(dlinfo(module, RTLD_DI_SERINFO, paths), 0);
    // Drops the file name and then its folder: /b/modules/Pellow5.so would give /b.
    const std::string buildTree =
        std::filesystem::path(PELLOW5_MODULE_PATH).parent_path().parent_path().string();
    for (unsigned i = 0; i < paths->dls_cnt; ++i)
        EXPECT_EQ(std::string(paths->dls_serpath[i].dls_name).find(buildTree), std::string::npos)
            << paths->dls_serpath[i].dls_name;
    dlclose(module);
}

TEST_F(ModuleTest, AHostOpensItDrivesTheDigitizerAndDecodesItsFrames)
{
    Component pellow5 = FindPellow5();
    ASSERT_NE(pellow5, nullptr);
    ComponentInstance vdig = nullptr;
    ASSERT_EQ(OpenAComponent(pellow5, &vdig), noErr);
    ComponentInstance second = nullptr;
    EXPECT_EQ(OpenAComponent(pellow5, &second), paramErr); // one instance per process
    // The refused open leaves no instance behind.
    EXPECT_EQ(CountComponentInstances(pellow5), 1);

    // Used again below as the compression rectangle and the bounds of the world.
    Rect max{};
    ASSERT_EQ(VDGetMaxSrcRect(vdig, ntscIn, &max), noErr);
    EXPECT_EQ(max, (Rect{0, 0, 480, 640}));
    Str255 deviceName;
    UInt32 flags = 0;
    ASSERT_EQ(VDGetDeviceNameAndFlags(vdig, deviceName, &flags), noErr);
    EXPECT_EQ(PascalText(deviceName), "Pellow5");

    // The grabber's set-up sequence.
    FakeClock clock;
    TimeBase timeBase = NewTimeBase();
    SetTimeBaseMasterClockProc(timeBase, &FakeClock::Read, &clock);
    ASSERT_EQ(VDSetCompressionOnOff(vdig, true), noErr);
    ASSERT_EQ(VDSetCompression(vdig, 0, 0, &max, 0, 0, 0), noErr);
    // A 16.16 fixed-point number: 0x1E is 30, so 30 frames a second.
    ASSERT_EQ(VDSetFrameRate(vdig, 0x1E0000), noErr);
    ASSERT_EQ(VDSetTimeBase(vdig, timeBase), noErr);
    // Fixed-point 1.0, normal speed. The time base is started only after the digitizer has it.
    SetTimeBaseRate(timeBase, 0x10000);
    ASSERT_EQ(VDCaptureStateChanging(vdig, vdFlagCaptureStarting | vdFlagCaptureIsForRecord),
              noErr);

    // An empty handle that VDGetImageDescription fills; the decompression sequence below is begun
    // from it.
    auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(0));
    ASSERT_EQ(VDGetImageDescription(vdig, desc), noErr);
    EXPECT_EQ((**desc).cType, k2vuyPixelFormat);
    EXPECT_EQ((**desc).width, 640);
    EXPECT_EQ((**desc).height, 480);
    EXPECT_EQ(PascalText((**desc).name), "Pellow5 Video");

    GWorldPtr world = nullptr;
    ASSERT_EQ(QTNewGWorld(&world, k32ARGBPixelFormat, &max, nullptr, nullptr, 0), noErr);
    ImageSequence sequence = 0;
    ASSERT_EQ(DecompressSequenceBegin(&sequence, desc, world, nullptr, nullptr, nullptr, srcCopy,
                                      nullptr, 0, codecNormalQuality, anyCodec),
              noErr);
    PixMapHandle pixels = GetGWorldPixMap(world);
    const SInt32 rowBytes = QTGetPixMapHandleRowBytes(pixels);

    // Without a camera the frames are uniform pictures that change from frame to frame.
    const bool noCamera = QTFindFirstV4L2CaptureSource() == nullptr;
    // No byte has the value -1, so the first frame always counts as new.
    int previousByte = -1;
    SInt64 firstTime = -1;
    for (int frame = 0; frame < 3; ++frame) {
        // Only asks for the frame; VDCompressDone below reports when it is there.
        ASSERT_EQ(VDCompressOneFrameAsync(vdig), noErr);
        UInt8 count = 0;
        Ptr data = nullptr;
        SInt32 size = 0;
        TimeRecord t{};
        // The device paces by the wall clock too: a frame may need a moment.
        for (int attempt = 0; attempt < 200 && count == 0; ++attempt) {
            // 33333 + 1 microseconds, just over one frame at 30 a second, so each attempt moves
            // the time base past a frame's time.
            clock.microseconds += 1000000 / 30 + 1;
            // With 200 attempts this waits for about a second at most per frame.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(VDCompressDone(vdig, &count, &data, &size, nullptr, &t), noErr);
        }
        // Still 0 if every attempt ran out.
        ASSERT_EQ(count, 1);
        ASSERT_EQ(size, 614400);
        if (firstTime < 0)
            firstTime = WideToSInt64(t.value);
        // The stamps go up by 100 a frame (first, +100, +200), however many attempts a frame took
        // and however far they moved the clock.
        EXPECT_EQ(WideToSInt64(t.value), firstTime + 100 * frame);

        if (noCamera) {
            // 614399 neighbouring pairs in 614400 bytes: all equal means one byte value
            // throughout.
            EXPECT_EQ(std::memcmp(data, data + 1, 614399), 0);
            EXPECT_NE(static_cast<UInt8>(data[0]), previousByte);
            previousByte = static_cast<UInt8>(data[0]);
        }
        ASSERT_EQ(DecompressSequenceFrameS(sequence, data, size, 0, nullptr, nullptr), noErr);
        // `data` is the digitizer's own buffer, so it is given back only after it has been
        // compared and decoded.
        EXPECT_EQ(VDReleaseCompressBuffer(vdig, data), noErr);
        const char* base = GetPixBaseAddr(pixels);
        UInt32 first = 0;
        std::memcpy(&first, base, 4);
        if (noCamera) {
            for (int y = 0; y < 480; y += 59) {
                for (int x = 0; x < 640; x += 71) {
                    UInt32 pixel = 0;
                    std::memcpy(&pixel, base + y * rowBytes + x * 4, 4);
                    ASSERT_EQ(pixel, first) << x << "," << y;
                }
            }
        }
        // Alpha is the top byte of the pixel: 0xFF808080 shifted right by 24 gives 0xFF.
        EXPECT_EQ(first >> 24, 0xFFu); // opaque
    }
    TimeCodeRecord code{};
    ASSERT_EQ(VDGetTimeCode(vdig, nullptr, nullptr, &code), noErr);
    EXPECT_EQ(code.t.hours, 1);
    // Frames count from 0, so after three of them the code stands at 2.
    EXPECT_EQ(code.t.frames, 2);

    EXPECT_EQ(CDSequenceEnd(sequence), noErr);
    DisposeGWorld(world);
    DisposeHandle(reinterpret_cast<Handle>(desc));
    EXPECT_EQ(CloseComponent(vdig), noErr);
    EXPECT_EQ(CountComponentInstances(pellow5), 0);
    // Disposed after the digitizer that was given it has closed, and while its clock is still
    // alive.
    DisposeTimeBase(timeBase);

    // Closed cleanly: it opens again.
    ASSERT_EQ(OpenAComponent(pellow5, &vdig), noErr);
    EXPECT_EQ(CloseComponent(vdig), noErr);
}

TEST_F(ModuleTest, TheModuleExportsOnlyItsEntryPoints)
{
    void* module = LoadedModule();
    ASSERT_NE(module, nullptr);
    EXPECT_NE(dlsym(module, "QVDIG_DATA_ComponentDispatch"), nullptr);
    EXPECT_NE(dlsym(module, "QVDIG_DATA_SetFrameRate"), nullptr);
    // dlsym on a handle also searches the libraries it depends on, so null means that none of them
    // offers the name either.
    EXPECT_EQ(dlsym(module, "g_CoreMachDebug_LogPrefix"), nullptr);
    // The mangled name of QVDigBaseClass::ClassFactory(ComponentInstanceRecord*), a C++ function
    // that has to stay inside the module.
    EXPECT_EQ(dlsym(module, "_ZN14QVDigBaseClass12ClassFactoryEP23ComponentInstanceRecord"),
              nullptr);
    dlclose(module);
}

} // namespace
