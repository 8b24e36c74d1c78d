/*
 * Checks how modules are found in a place, loaded and called by function name, and how the same
 * by-name calls reach the C library and the QuickTime facade. The module tests share one user
 * components folder below XDG_DATA_HOME and put real files there, so they create what they need
 * and remove the modules they copied. A lookup hands back a CFURLRef that the test releases, or
 * null on failure. Calls through a name that cannot be resolved are expected to give a zero value
 * or an error code, not to crash.
 */
#include "CoreX/CoreCFBundleDLL.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using TessamoTest::LogCapture;

std::string UserComponents()
{
    // XDG_DATA_HOME must be set for the run, because std::string cannot be built from the null
    // pointer that getenv returns otherwise.
    return std::string(std::getenv("XDG_DATA_HOME")) + "/QuickTime/Components";
}

std::string PathOf(CFURLRef url)
{
    // A null URL leaves the string as it was, so the result is then empty.
    std::string path;
    CFBaseDLL::PathFromURL(url, path);
    return path;
}

TEST(CFBaseDLLTest, PlacesGiveFolderPlusName)
{
    EXPECT_EQ(CFBaseDLL::URLOfNameInLocation(CFSTR("X.so"), static_cast<CFBaseDLL::Location>(11)),
              nullptr);

    // Folders left by another test or an earlier run would make the first lookup succeed, so the
    // test starts by removing them.
    std::filesystem::remove_all(UserComponents());
    CFURLRef user =
        CFBaseDLL::URLOfNameInLocation(CFSTR("X.so"), CFBaseDLL::kLocationUserQuickTimeComponents);
    // The folder does not exist yet: the lookup fails and creates nothing.
    EXPECT_EQ(user, nullptr);
    EXPECT_FALSE(std::filesystem::exists(UserComponents()));

    std::filesystem::create_directories(UserComponents());
    user =
        CFBaseDLL::URLOfNameInLocation(CFSTR("X.so"), CFBaseDLL::kLocationUserQuickTimeComponents);
    ASSERT_NE(user, nullptr);
    // The expected folder is made canonical because the URL holds the resolved path. The file name
    // is appended afterwards, since X.so does not exist and canonical throws for a missing path.
    EXPECT_EQ(PathOf(user), std::filesystem::canonical(UserComponents()).string() + "/X.so");
    EXPECT_FALSE(CFURLHasDirectoryPath(user));
    CFRelease(user);

    CFURLRef exe =
        CFBaseDLL::URLOfNameInLocation(CFSTR("X.so"), CFBaseDLL::kLocationExecutableFolder);
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(std::filesystem::path(PathOf(exe)),
              std::filesystem::canonical("/proc/self/exe").parent_path() / "X.so");
    CFRelease(exe);

    // The fourth argument names a subfolder placed between the found folder and the name. It was
    // not created here, so a missing subfolder does not make the lookup fail, unlike a missing
    // components folder.
    CFURLRef sub = CFBaseDLL::URLOfNameInFindFolder(CFSTR("n"), kQuickTimeComponentsFolderType,
                                                    kUserDomain, CFSTR("sub"));
    EXPECT_EQ(PathOf(sub), std::filesystem::canonical(UserComponents()).string() + "/sub/n");
    CFRelease(sub);

    // The output starts with a known text to show that a null URL does not clear it.
    std::string unchanged = "kept";
    CFBaseDLL::PathFromURL(nullptr, unchanged);
    EXPECT_EQ(unchanged, "kept");
}

TEST(CFBaseDLLTest, LoadsAModuleFromTheUserComponentsFolderAndCallsByName)
{
    std::filesystem::create_directories(UserComponents());
    const std::string module = UserComponents() + "/Probe.so";
    // Without overwrite_existing, a file left by an interrupted run would make copy_file throw.
    std::filesystem::copy_file(BUNDLE_PROBE_PATH, module,
                               std::filesystem::copy_options::overwrite_existing);

    T_CFBaseDLL<I_CFBundleDLL> dll(CFSTR("Probe.so"));
    // Constructing the object loads nothing. Before a load, a lookup answers false and leaves the
    // pointer null, and a call gives 0 instead of the sum 3.
    int (*add)(int, int) = nullptr;
    EXPECT_FALSE(dll.GetFunctionPointer(CFSTR("BundleProbeAdd"), add));
    EXPECT_EQ(add, nullptr);
    EXPECT_EQ((dll.FnCall<int, int, int>(CFSTR("BundleProbeAdd"), 1, 2)), 0);

    T_CFBaseDLL<I_CFBundleDLL> missing(CFSTR("Missing.so"));
    EXPECT_FALSE(missing.LoadLocation(CFBaseDLL::kLocationUserQuickTimeComponents));
    EXPECT_FALSE(missing.IsLoaded());

    ASSERT_TRUE(dll.LoadLocation(CFBaseDLL::kLocationUserQuickTimeComponents));
    // The inner parentheses keep the commas of the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((dll.FnCall<int, int, int>(CFSTR("BundleProbeAdd"), 2, 40)), 42);
    EXPECT_TRUE(dll.Call(CFSTR("BundleProbeCount")));
    EXPECT_TRUE(dll.Call(CFSTR("BundleProbeCount")));
    // The module's own counter shows that both calls ran, which their true results alone would not
    // prove.
    EXPECT_EQ(dll.FnCall<int>(CFSTR("BundleProbeCalls")), 2);
    // A missing function gives a value-initialised result, never an uninitialised one.
    EXPECT_EQ(dll.FnCall<int>(CFSTR("NoSuchFunction")), 0);
    EXPECT_EQ(dll.FnCall<const char*>(CFSTR("NoSuchFunction")), nullptr);
    EXPECT_FALSE(dll.Call(CFSTR("NoSuchFunction")));

    // Loaded already: true without looking at the place.
    std::filesystem::remove(module);
    // The file is gone and the place is a different one, so true can only come from the module
    // that is already loaded. The first Unload then succeeds and the second has nothing left to
    // unload.
    EXPECT_TRUE(dll.LoadLocation(CFBaseDLL::kLocationSystemQuickTimeComponents));
    EXPECT_TRUE(dll.Unload());
    EXPECT_FALSE(dll.Unload());
    EXPECT_FALSE(dll.IsLoaded());
}

TEST(CFBaseDLLTest, AFailedLoadReleasesItsBundle)
{
    std::filesystem::create_directories(UserComponents());
    const std::string module = UserComponents() + "/Broken.so";
    // The temporary stream is destroyed at the end of this statement, which closes the file and
    // puts the text on disk before the load tries to read it.
    std::ofstream(module) << "not a module";

    LogCapture log;
    {
        // Never loaded: the created bundle is still released (the leak checker watches).
        T_CFBaseDLL<I_CFBundleDLL> failed(CFSTR("Broken.so"));
        EXPECT_FALSE(failed.LoadLocation(CFBaseDLL::kLocationUserQuickTimeComponents));
        EXPECT_FALSE(failed.Unload());
    }
    {
        T_CFBaseDLL<I_CFBundleDLL> dll(CFSTR("Broken.so"));
        // The file exists, so the lookup succeeds and the failure comes from loading the
        // executable, as the log entry confirms. The object must stay usable for the second
        // attempt below.
        EXPECT_FALSE(dll.LoadLocation(CFBaseDLL::kLocationUserQuickTimeComponents));
        EXPECT_FALSE(dll.IsLoaded());
        EXPECT_TRUE(log.Contains("CFBundleLoadExecutable"));

        // A second try with a good module in place loads it (the failed bundle is let go).
        std::filesystem::copy_file(BUNDLE_PROBE_PATH, module,
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_TRUE(dll.LoadLocation(CFBaseDLL::kLocationUserQuickTimeComponents));
        EXPECT_EQ((dll.FnCall<int, int, int>(CFSTR("BundleProbeAdd"), 1, 1)), 2);
    }
    // Removed after the object's scope has ended, so that no later test finds the module in the
    // shared folder.
    std::filesystem::remove(module);
}

TEST(SystemFrameworkTest, CallsTheCLibraryByName)
{
    // A null path makes the C library's chdir fail with -1, so the value shows that the call
    // reached it and its result came back.
    EXPECT_EQ(SystemFramework::chdir(nullptr), -1);
    char viaName[1025];
    char direct[1025];
    ASSERT_NE(SystemFramework::getcwd(viaName, sizeof(viaName)), nullptr);
    // This copy of the starting folder is also what the last line uses to go back. The working
    // folder belongs to the whole process, so leaving it changed would affect later tests.
    ASSERT_NE(::getcwd(direct, sizeof(direct)), nullptr);
    EXPECT_STREQ(viaName, direct);

    const std::string folder = TessamoTest::MakeTempFolder("cwd");
    ASSERT_EQ(SystemFramework::chdir(folder.c_str()), 0);
    ASSERT_NE(::getcwd(viaName, sizeof(viaName)), nullptr);
    // getcwd reports a path without symbolic links, so the temporary folder is made canonical
    // before comparing.
    EXPECT_EQ(std::filesystem::path(viaName), std::filesystem::canonical(folder));
    ASSERT_EQ(::chdir(direct), 0);
}

} // namespace

namespace {

// This platform has no QuickTime framework and no data references: each facade call reports
// and answers its failure instead of calling anything.
TEST(QFrameworkTest, AnswersItsFailureWithoutAFramework)
{
    TessamoTest::LogCapture log;
    // The non-zero start value shows that a failed call leaves the decode time untouched.
    TimeValue64 decode = 11, duration = 12;
    EXPECT_FALSE(QFramework::SampleNumToMediaDecodeTime(nullptr, 3, &decode, &duration));
    EXPECT_EQ(decode, 11);
    FSRef ref{};
    // The handle starts out non-null, so the null check below can pass only if the calls cleared
    // it.
    Handle dataRef = reinterpret_cast<Handle>(&ref);
    OSType type = 0;
    EXPECT_EQ(
        QFramework::NewDataReferenceFromFSRefCFString(&ref, CFSTR("a.mov"), 0, &dataRef, &type),
        paramErr);
    EXPECT_EQ(QFramework::NewDataReferenceFromFSRef(&ref, 0, &dataRef, &type), paramErr);
    EXPECT_EQ(dataRef, nullptr);
    EXPECT_NE(log.Text().find(" code : sQuickTime.LoadSystemFramework()"), std::string::npos)
        << log.Text();
    // paramErr is -50, the code that both data reference calls returned.
    EXPECT_NE(log.Text().find("VERIFY_ERR FAILED: OSErr:-50"), std::string::npos) << log.Text();
}

} // namespace
