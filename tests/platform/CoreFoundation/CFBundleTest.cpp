/*
 * Tests bundles in two forms: the running program as main bundle, and modules loaded from disk.
 * The main-bundle tests look up its identifier, executable and resources, then search a probe
 * folder inside the resources. The module test follows a fixed path of create, load, look up, call
 * and unload, and repeats parts of it for a folder bundle, a missing path and a file that is no
 * module. References from Create and Copy calls are released here, while the main bundle from the
 * Get call is not.
 */
#include "CoreFoundation/CFBundle.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// Stands outside the unnamed namespace to have external linkage. The first test expects this text
// back as the main bundle's identifier.
const char* g_CFBundleMainIdentifier = "com.corvane.TessamoTest";

namespace {

std::string PathOf(CFURLRef url)
{
    return CFStandIn::URLPath(url);
}

TEST(CFBundleTest, MainBundleIdentifierAndFolders)
{
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, CFBundleGetMainBundle());
    EXPECT_EQ(CFStringCompare(CFBundleGetIdentifier(main), CFSTR("com.corvane.TessamoTest"), 0),
              kCFCompareEqualTo);
    EXPECT_TRUE(CFBundleIsExecutableLoaded(main));

    CFURLRef exe = CFBundleCopyExecutableURL(main);
    // Canonical follows the /proc/self/exe link to the real program file.
    EXPECT_EQ(std::filesystem::path(PathOf(exe)), std::filesystem::canonical("/proc/self/exe"));
    CFRelease(exe);

    CFURLRef resources = CFBundleCopyResourcesDirectoryURL(main);
    ASSERT_NE(resources, nullptr);
    const std::string resourcePath = PathOf(resources);
    EXPECT_NE(resourcePath.find("/share/tessamo/"), std::string::npos);
    CFRelease(resources);

    // Functions of the program and its libraries are found by name.
    EXPECT_NE(CFBundleGetFunctionPointerForName(main, CFSTR("strlen")), nullptr);
}

TEST(CFBundleTest, ResourceLookupStaysInsideTheResourcesFolder)
{
    CFBundleRef main = CFBundleGetMainBundle();
    CFURLRef resources = CFBundleCopyResourcesDirectoryURL(main);
    const std::string folder = PathOf(resources);
    CFRelease(resources);
    std::error_code error;
    // The subfolder name is appended directly, so the path has to end in a slash already. The
    // error_code overload turns a read-only folder into a skip, not an exception.
    std::filesystem::create_directories(folder + "probe-sub", error);
    if (error)
        GTEST_SKIP() << "resources folder not writable: " << folder;
    std::ofstream(folder + "probe-sub/probe.txt") << "x";

    CFURLRef found =
        CFBundleCopyResourceURL(main, CFSTR("probe"), CFSTR("txt"), CFSTR("probe-sub"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(PathOf(found), folder + "probe-sub/probe.txt");
    CFRelease(found);
    EXPECT_EQ(CFBundleCopyResourceURL(main, CFSTR("missing"), CFSTR("txt"), CFSTR("probe-sub")),
              nullptr);
    EXPECT_EQ(CFBundleCopyResourceURL(main, CFSTR("probe.txt"), nullptr, CFSTR("..")), nullptr);
    EXPECT_EQ(CFBundleCopyResourceURL(main, CFSTR("../probe-sub/probe"), CFSTR("txt"), nullptr),
              nullptr);
    std::filesystem::remove_all(folder + "probe-sub", error);
}

TEST(CFBundleTest, ModuleLoadsAndCallsByName)
{
    const std::string folder = TessamoTest::MakeTempFolder("bundle");
    const std::string module = folder + "/Probe.so";
    std::filesystem::copy_file(BUNDLE_PROBE_PATH, module);

    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(module.c_str()),
        static_cast<CFIndex>(module.size()), false);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    // Released before the bundle is used, so the bundle may not rely on the caller's reference to
    // the URL.
    CFRelease(url);
    ASSERT_NE(bundle, nullptr);
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
    // Looking up a function must not load the module by itself; the same name is found after the
    // explicit load.
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("BundleProbeAdd")), nullptr);

    ASSERT_TRUE(CFBundleLoadExecutable(bundle)) << CFStandIn::BundleLastError();
    // The cast has to match the probe's real signature, as nothing checks it at run time.
    auto* add = reinterpret_cast<int (*)(int, int)>(
        CFBundleGetFunctionPointerForName(bundle, CFSTR("BundleProbeAdd")));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 40), 42);
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("NoSuchFunction")), nullptr);

    // The add pointer may not be called after this, because its code can be unmapped.
    CFBundleUnloadExecutable(bundle);
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
    CFRelease(bundle);

    // A folder bundle finds <stem>.so inside it; a missing path makes no bundle.
    std::filesystem::create_directories(folder + "/Pack.component");
    std::filesystem::copy_file(BUNDLE_PROBE_PATH, folder + "/Pack.component/Pack.so");
    CFURLRef packURL = CFStandIn::URLFromPath(folder + "/Pack.component", true);
    CFBundleRef pack = CFBundleCreate(nullptr, packURL);
    ASSERT_NE(pack, nullptr);
    EXPECT_TRUE(CFBundleLoadExecutable(pack));
    CFRelease(pack);
    CFRelease(packURL);
    CFURLRef missing = CFStandIn::URLFromPath(folder + "/Missing.so", false);
    EXPECT_EQ(CFBundleCreate(nullptr, missing), nullptr);
    CFRelease(missing);

    // A file that is not a module is created but does not load.
    std::ofstream(folder + "/Bad.so") << "not a module";
    CFURLRef badURL = CFStandIn::URLFromPath(folder + "/Bad.so", false);
    CFBundleRef bad = CFBundleCreate(nullptr, badURL);
    // Creation does not judge the content; the load does, and it must leave an error text.
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(CFBundleLoadExecutable(bad));
    EXPECT_STRNE(CFStandIn::BundleLastError(), "");
    CFRelease(bad);
    CFRelease(badURL);
}

} // namespace
