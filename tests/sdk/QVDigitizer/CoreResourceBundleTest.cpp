// Installing the carried component into the user's component folder, removing only our own link,
// and loading it by name from the folders.
#include "BroadcastTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace BroadcastTest;
using CFBaseDLL::kLocationLocalQuickTimeComponents;
using CFBaseDLL::kLocationSystemQuickTimeComponents;
using CFBaseDLL::kLocationUserQuickTimeComponents;

class CoreResourceBundleTest : public ::testing::Test {
protected:
    void SetUp() override { TheRecorder().Reset(); }

    bool Install() { return mBundle.InstallLocation(SharedCameraBundle::Install, kUser); }
    bool Remove() { return mBundle.InstallLocation(SharedCameraBundle::UnInstall, kUser); }
    bool Load()
    {
        return mBundle.LoadFromLocations({kLocationUserQuickTimeComponents,
                                          kLocationSystemQuickTimeComponents,
                                          kLocationLocalQuickTimeComponents});
    }
    // Runs the loaded module once, so that it says which file it is.
    std::string LoadedFrom()
    {
        Tessamo320GetBufferFunction* fn = nullptr;
        if (!mBundle.GetFunctionPointer(SharedCameraBundle::kCameraComponentFunction0, fn))
            return "";
        Tessamo320BufferRecord record{};
        record.size = sizeof record;
        fn(0, &record);
        return TheRecorder().loadedFrom;
    }

    static constexpr CFBaseDLL::Location kUser = kLocationUserQuickTimeComponents;
    FolderPlaces mPlaces;
    SharedCameraBundle mBundle{mPlaces};
};

TEST_F(CoreResourceBundleTest, InstallingLinksTheApplicationsCopyUnlessInstalledSomewhere)
{
    PlaceModule(mPlaces.Resource());
    EXPECT_TRUE(Install());
    EXPECT_EQ(Entry(mPlaces.InUser()), "link to " + mPlaces.Resource());
    EXPECT_TRUE(Install()) << "installed already";
    EXPECT_TRUE(Remove());
    EXPECT_EQ(Entry(mPlaces.InUser()), "none");
    EXPECT_FALSE(Remove()) << "nothing left to remove";

    // In the system's folder: installed somewhere, so nothing is linked. The local folder does
    // not count.
    PlaceModule(mPlaces.InSystem());
    EXPECT_TRUE(Install());
    EXPECT_EQ(Entry(mPlaces.InUser()), "none");
    std::filesystem::remove(mPlaces.InSystem());
    PlaceModule(mPlaces.InLocal());
    EXPECT_TRUE(Install());
    EXPECT_EQ(Entry(mPlaces.InUser()), "link to " + mPlaces.Resource());
}

TEST_F(CoreResourceBundleTest, TheUserFolderIsMadeWhenMissing)
{
    PlaceModule(mPlaces.Resource());
    ASSERT_FALSE(std::filesystem::exists(mPlaces.user));
    EXPECT_TRUE(Install());
    EXPECT_TRUE(std::filesystem::is_directory(mPlaces.user));
}

TEST_F(CoreResourceBundleTest, WithoutTheApplicationsCopyNothingIsInstalled)
{
    EXPECT_FALSE(Install());
    EXPECT_EQ(Entry(mPlaces.InUser()), "none");
}

// Only a link of ours is ever removed; a user's own file or link of that name stays.
TEST_F(CoreResourceBundleTest, RemovingKeepsEverythingThatIsNotOurLink)
{
    PlaceModule(mPlaces.Resource());
    std::filesystem::create_directories(mPlaces.user);
    const std::string elsewhere = mPlaces.root + "/elsewhere/Tessamo320.component";
    PlaceModule(elsewhere);

    struct Case {
        const char* what;
        std::function<void()> make;
        std::string entry;
    };
    const Case cases[] = {
        {"a user's own file", [&] { PlaceModule(mPlaces.InUser()); }, "file"},
        {"a user's link elsewhere",
         [&] { std::filesystem::create_symlink(elsewhere, mPlaces.InUser()); },
         "link to " + elsewhere},
        {"a user's dangling link",
         [&] {
             std::filesystem::create_symlink("/media/usb/Tessamo320.component", mPlaces.InUser());
         },
         "link to /media/usb/Tessamo320.component"},
        {"a folder", [&] { std::filesystem::create_directory(mPlaces.InUser()); }, "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_FALSE(Remove());
        EXPECT_EQ(Entry(mPlaces.InUser()), c.entry);
        std::filesystem::remove_all(mPlaces.InUser());
    }
}

// A link left by a copy of the application that has since moved dangles; it is ours, so it is
// replaced by a link to this copy rather than blocking every install, and removed by a stop.
TEST_F(CoreResourceBundleTest, ADanglingLinkOfOursIsReplaced)
{
    PlaceModule(mPlaces.Resource());
    std::filesystem::create_directories(mPlaces.user);
    const std::string moved = "/gone/build/share/tessamo/Tessamo320.component";
    std::filesystem::create_symlink(moved, mPlaces.InUser());
    EXPECT_TRUE(Install());
    EXPECT_EQ(Entry(mPlaces.InUser()), "link to " + mPlaces.Resource());

    std::filesystem::remove(mPlaces.InUser());
    std::filesystem::create_symlink(moved, mPlaces.InUser());
    EXPECT_TRUE(Remove());
    EXPECT_EQ(Entry(mPlaces.InUser()), "none");

    // A dangling link that names another file is the user's: it stays, and blocks the install.
    std::filesystem::create_symlink("/gone/Tessamo320.component", mPlaces.InUser());
    EXPECT_FALSE(Install());
    EXPECT_EQ(Entry(mPlaces.InUser()), "link to /gone/Tessamo320.component");
}

TEST_F(CoreResourceBundleTest, LoadingTakesTheUsersThenTheSystemsThenTheLocalFolder)
{
    EXPECT_FALSE(Load());
    PlaceModule(mPlaces.InLocal());
    ASSERT_TRUE(Load());
    EXPECT_EQ(LoadedFrom(), mPlaces.InLocal());
    EXPECT_TRUE(mBundle.Unload());

    PlaceModule(mPlaces.InSystem());
    ASSERT_TRUE(Load());
    EXPECT_EQ(LoadedFrom(), mPlaces.InSystem());
    mBundle.Unload();

    PlaceModule(mPlaces.InUser());
    ASSERT_TRUE(Load());
    EXPECT_EQ(LoadedFrom(), mPlaces.InUser());
    EXPECT_TRUE(mBundle.IsLoaded());
    // Removing unloads even when there is no link of ours to delete.
    EXPECT_FALSE(Remove());
    EXPECT_FALSE(mBundle.IsLoaded());
    EXPECT_EQ(Entry(mPlaces.InUser()), "file");
}

// A file that is not a module is logged and passed over for the next folder.
TEST_F(CoreResourceBundleTest, AFileThatDoesNotLoadIsPassedOver)
{
    std::filesystem::create_directories(mPlaces.user);
    std::FILE* text = std::fopen(mPlaces.InUser().c_str(), "w");
    ASSERT_NE(text, nullptr);
    std::fputs("not a module\n", text);
    std::fclose(text);
    PlaceModule(mPlaces.InSystem());
    ASSERT_TRUE(Load());
    EXPECT_EQ(LoadedFrom(), mPlaces.InSystem());
}

// The application's own places: the resource beside the built program (the real module) and
// the user's component folder under XDG_DATA_HOME, which has no URL until it exists.
TEST(CoreComponentPlaces, ThePlatformsPlaces)
{
    const CoreComponentPlaces& places = CoreComponentPlaces::Platform();
    CFURLRef resource = places.CopyResourceURL(CFSTR("Tessamo320"), CFSTR("component"));
    ASSERT_NE(resource, nullptr);
    std::string path;
    CFBaseDLL::PathFromURL(resource, path);
    CFRelease(resource);
    EXPECT_EQ(std::filesystem::path(path).filename(), "Tessamo320.component");
    EXPECT_EQ(std::filesystem::path(path).parent_path().filename(), "tessamo");

    const std::string user = std::string(std::getenv("XDG_DATA_HOME")) + "/QuickTime/Components";
    std::filesystem::remove_all(user);
    EXPECT_EQ(places.CopyURLOfNameInLocation(CFSTR("Tessamo320.component"),
                                             kLocationUserQuickTimeComponents),
              nullptr);
    EXPECT_TRUE(places.MakeUserComponentsFolder());
    CFURLRef inUser = places.CopyURLOfNameInLocation(CFSTR("Tessamo320.component"),
                                                     kLocationUserQuickTimeComponents);
    ASSERT_NE(inUser, nullptr);
    path.clear();
    CFBaseDLL::PathFromURL(inUser, path);
    CFRelease(inUser);
    EXPECT_EQ(path, user + "/Tessamo320.component");
    EXPECT_EQ(places.CopyURLOfNameInLocation(CFSTR("Tessamo320.component"),
                                             CFBaseDLL::kLocationBundleResources),
              nullptr);
}

} // namespace
