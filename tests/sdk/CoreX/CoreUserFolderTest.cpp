/*
 * Checks that a numbered-name search settles on the lowest number whose name is not taken in a
 * folder, and that user folders on disk are found, created or refused. The fixture makes a
 * temporary folder and binds the finder to it; tests then drop files there under the pattern the
 * finder searches with. The later tests work on real folders under HOME and XDG_DATA_HOME, so both
 * variables must be set, and whatever lies in Pictures under HOME is deleted on the way.
 */
#include "CoreX/CoreUserFolder.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using TessamoTest::LogCapture;

// Must spell names exactly as the search does with "Tessamo %04d" and "png", or taken files would
// not block their numbers: 7 gives "Tessamo 0007.png".
std::string NumberedName(int n)
{
    char name[32];
    std::snprintf(name, sizeof(name), "Tessamo %04d.png", n);
    return name;
}

class NumberedFilenameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = TessamoTest::MakeTempFolder("numbered");
        ASSERT_TRUE(mNames.Construct(mFolder.c_str()));
    }
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next search looks.
    void Take(int n) { std::ofstream(mFolder + "/" + NumberedName(n)) << "x"; }
    int Next(char (&path)[1024])
    {
        // Starts at -1 so that a found 0 can be told from an output that was left untouched.
        int number = -1;
        EXPECT_TRUE(mNames.FindFirstAvailableNamedPathNumber(path, "Tessamo %04d", "png", number));
        return number;
    }

    std::string mFolder;
    CoreNumberedFilename mNames;
};

TEST_F(NumberedFilenameTest, FirstFreeNumberFillsGaps)
{
    char path[1024];
    EXPECT_EQ(Next(path), 0);
    // The finder hands out the resolved folder path, so the expected text goes through canonical()
    // as well.
    EXPECT_EQ(std::string(path), fs::canonical(mFolder).string() + "/Tessamo 0000.png");
    EXPECT_EQ(std::string(mNames.DefaultFolderPath()), fs::canonical(mFolder).string());

    Take(0);
    Take(2);
    // With 0 and 2 taken, the gap at 1 wins over 3, the number after the highest. Once 1 is taken
    // too, 3 is next.
    EXPECT_EQ(Next(path), 1);
    Take(1);
    EXPECT_EQ(Next(path), 3);
    int number = -1;
    ASSERT_TRUE(mNames.FindFirstAvailableNamedFileNumber("Tessamo %04d", "png", number));
    EXPECT_EQ(number, 3);
}

TEST_F(NumberedFilenameTest, OnlyMissingNamesAreFree)
{
    // A dangling link still takes its name.
    ASSERT_EQ(::symlink((mFolder + "/nowhere").c_str(), (mFolder + "/" + NumberedName(0)).c_str()),
              0);
    char path[1024];
    EXPECT_EQ(Next(path), 1);
}

TEST_F(NumberedFilenameTest, AllTakenGivesFalseAndZeroOutput)
{
    // The numbers 0 to 999 use up the whole search, although the four-digit pattern could still
    // print 1000.
    for (int n = 0; n < 1000; ++n)
        Take(n);
    char path[1024];
    // Filled with a non-zero byte, so the loop below shows that the whole buffer was cleared and
    // not just its first byte.
    std::memset(path, 'x', sizeof(path));
    int number = -1;
    LogCapture log;
    EXPECT_FALSE(mNames.FindFirstAvailableNamedPathNumber(path, "Tessamo %04d", "png", number));
    // Running out of numbers is an ordinary answer, not a reported failure.
    EXPECT_EQ(log.Reports(), 0);
    for (char c : path)
        ASSERT_EQ(c, 0);
}

TEST_F(NumberedFilenameTest, NamesTooLongForTheBufferAreRefused)
{
    // The 1100 letters alone overflow the 1024-byte path, before any folder or number is added.
    const std::string longFormat = std::string(1100, 'n') + " %d";
    char path[1024];
    int number = -1;
    EXPECT_FALSE(mNames.FindFirstAvailableNamedPathNumber(path, longFormat.c_str(), "png", number));
    EXPECT_EQ(path[0], 0);
}

TEST(CoreNumberedFilenameTest, UnconstructedAndFolderKinds)
{
    LogCapture log;
    CoreNumberedFilename names;
    EXPECT_FALSE(names.IsConstructed());
    char path[1024];
    EXPECT_FALSE(names.FindFirstAvailableNamedPath(path, "x %d", "png"));
    EXPECT_TRUE(log.Contains(" code : IsConstructed()"));
    EXPECT_STREQ(names.DefaultFolderPath(), "");
    EXPECT_FALSE(names.Construct("/no/such/folder"));

    struct Case {
        CoreNumberedFilename::folder_enum_t value;
        OSType type;
    };
    // The value 9 matches none of the named folders in this table and falls back to the desktop
    // type.
    const Case cases[] = {
        {CoreNumberedFilename::kNumberedFolderPictures, FOUR_CHAR_CODE("pdoc")},
        {CoreNumberedFilename::kNumberedFolderDesktop, FOUR_CHAR_CODE("desk")},
        {CoreNumberedFilename::kNumberedFolderDesktopPictures, 0x647470C4},
        {CoreNumberedFilename::kNumberedFolderDocuments, FOUR_CHAR_CODE("docs")},
        {CoreNumberedFilename::kNumberedFolderMovies, FOUR_CHAR_CODE("mdoc")},
        {static_cast<CoreNumberedFilename::folder_enum_t>(9), FOUR_CHAR_CODE("desk")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoreNumberedFilename::LocationFromEnum(c.value), c.type) << c.value;

    // The user's Pictures folder is found, never created.
    const std::string pictures = std::string(std::getenv("HOME")) + "/Pictures";
    fs::remove_all(pictures);
    EXPECT_FALSE(names.Construct(CoreNumberedFilename::kNumberedFolderPictures));
    EXPECT_FALSE(fs::exists(pictures));
    fs::create_directories(pictures);
    EXPECT_TRUE(names.Construct(CoreNumberedFilename::kNumberedFolderPictures));
}

TEST(CoreUserFolderTest, FoundCreatedOrRefused)
{
    const std::string home = std::getenv("HOME");
    fs::remove_all(home + "/Pictures");
    // Pictures itself was just deleted, so construction has to make both levels, Pictures and then
    // Tessamo.
    CoreUserFolder snapshots("Tessamo", kPictureDocumentsFolderType, kUserDomain);
    EXPECT_TRUE(fs::is_directory(home + "/Pictures/Tessamo"));
    CoreUnixPath path;
    ASSERT_TRUE(snapshots.GetUnixPath(path));
    EXPECT_EQ(path.str(), fs::canonical(home + "/Pictures/Tessamo").string());
    FSRef again{};
    EXPECT_TRUE(snapshots.GetFileRef(again)); // found the second time

    // A file where the subfolder should be makes it fail, and the file stays.
    fs::remove_all(home + "/Pictures/Tessamo");
    std::ofstream(home + "/Pictures/Tessamo") << "a file";
    LogCapture log;
    FSRef ref{};
    EXPECT_FALSE(CoreUserFolder::FSRefOfFoundFolder(ref, kPictureDocumentsFolderType, kUserDomain,
                                                    "Tessamo"));
    EXPECT_EQ(TessamoTest::ReadFile(home + "/Pictures/Tessamo"), "a file");
    // The object was built while the folder existed, yet it gives no URL now that a file has taken
    // its place.
    EXPECT_EQ(snapshots.GetURLRef(), nullptr);
    fs::remove(home + "/Pictures/Tessamo");

    const std::string components =
        std::string(std::getenv("XDG_DATA_HOME")) + "/QuickTime/Components";
    fs::remove_all(components);
    CoreUserFolder user(kQuickTimeComponentsFolderType, kUserDomain);
    EXPECT_TRUE(fs::is_directory(components));
    CFURLRef url = user.GetURLRef();
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(CFURLHasDirectoryPath(url));
    // The caller owns the URL that GetURLRef returns and has to release it.
    CFRelease(url);
}

} // namespace
