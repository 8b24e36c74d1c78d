/*
 * Exercises the Carbon file, fork, alias, folder and resource calls against real files and
 * compares the results with std::filesystem and plain streams. The ref, fork and alias tests work
 * in a folder from MakeTempFolder, turn paths into FSRefs with RefOf and then act through those
 * refs. The folder test instead uses the directories named by HOME, XDG_DATA_HOME and
 * XDG_STATE_HOME, so these must be set before it runs. Steps within a test build on each other: a
 * later expectation often relies on an earlier rename, write or delete.
 */
#include "Carbon/Aliases.h"
#include "Carbon/Files.h"
#include "Carbon/Folders.h"
#include "Carbon/Resources.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Uses EXPECT because a fatal ASSERT cannot return from a function that yields a value. After a
// failure the caller therefore still runs on, with whatever the ref then holds.
FSRef RefOf(const std::string& path)
{
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr)
        << path;
    return ref;
}

// Widens each char to one UTF-16 unit, which is right for ASCII only. An empty string gives length
// zero, which the refused-names loop relies on.
std::u16string U(const char* ascii)
{
    return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

// Borrows the string's storage, so the string must outlive the call that gets the pointer. That is
// why the tests keep names in local variables.
const UniChar* Units(const std::u16string& s)
{
    return reinterpret_cast<const UniChar*>(s.data());
}

TEST(FSRefTest, ReferencesFollowTheItemNotThePath)
{
    const std::string folder = TessamoTest::MakeTempFolder("refs");
    // The temporary stream closes at the end of the statement, so the byte is in the file before
    // the next line makes a ref to it.
    std::ofstream(folder + "/a") << "x";
    const FSRef a = RefOf(folder + "/a");
    char path[4096];
    ASSERT_EQ(FSRefMakePath(&a, reinterpret_cast<UInt8*>(path), sizeof(path)), noErr);
    // Both sides must be in resolved form, so the expected path goes through canonical in case the
    // temporary folder is reached by a symbolic link.
    EXPECT_EQ(fs::path(path), fs::canonical(folder + "/a"));
    // Four bytes cannot hold this path and its terminator; the call has to fail rather than hand
    // back a shortened path.
    EXPECT_EQ(FSRefMakePath(&a, reinterpret_cast<UInt8*>(path), 4), paramErr);

    // A different file under the same name is not the referenced item.
    fs::remove(folder + "/a");
    std::ofstream(folder + "/a") << "y";
    std::ofstream(folder + "/keep") << "z"; // keeps the old inode from being reused at once
    FSCatalogInfo info{};
    const FSRef fresh = RefOf(folder + "/a");
    // A file system may give the new file the old inode number. The two files could then not be
    // told apart by inode, so the stale ref is only tested when the numbers differ.
    if (fresh.inode != a.inode) {
        EXPECT_EQ(FSGetCatalogInfo(&a, kFSCatInfoNone, &info, nullptr, nullptr, nullptr), fnfErr);
    }
    FSRef missing{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((folder + "/none").c_str()), &missing,
                            nullptr),
              fnfErr);
}

TEST(FSRefTest, CreateRenameAndDeleteNeverReplace)
{
    const std::string folder = TessamoTest::MakeTempFolder("create");
    const FSRef parent = RefOf(folder);
    // Filled by the create call and used again for the renames below, which shows that a returned
    // ref works like one made from a path.
    FSRef file{};
    const auto name = U("new.txt");
    ASSERT_EQ(FSCreateFileUnicode(&parent, name.size(), Units(name), kFSCatInfoNone, nullptr, &file,
                                  nullptr),
              noErr);
    EXPECT_TRUE(fs::is_regular_file(folder + "/new.txt"));
    // Gives the file a body, so that the second create can be seen to leave it alone instead of
    // truncating it.
    std::ofstream(folder + "/new.txt") << "content";
    EXPECT_EQ(FSCreateFileUnicode(&parent, name.size(), Units(name), kFSCatInfoNone, nullptr,
                                  nullptr, nullptr),
              dupFNErr);
    EXPECT_EQ(TessamoTest::ReadFile(folder + "/new.txt"), "content");

    FSRef dir{};
    const auto dirName = U("sub");
    ASSERT_EQ(FSCreateDirectoryUnicode(&parent, dirName.size(), Units(dirName), kFSCatInfoNone,
                                       nullptr, &dir, nullptr, nullptr),
              noErr);
    EXPECT_EQ(FSCreateDirectoryUnicode(&parent, dirName.size(), Units(dirName), kFSCatInfoNone,
                                       nullptr, nullptr, nullptr, nullptr),
              dupFNErr);

    // Names that would leave the folder are refused.
    for (const char* bad : {"a/b", "..", ".", ""}) {
        const auto badName = U(bad);
        EXPECT_EQ(FSCreateFileUnicode(&parent, badName.size(), Units(badName), kFSCatInfoNone,
                                      nullptr, nullptr, nullptr),
                  bdNamErr)
            << bad;
    }

    // A plain POSIX rename would silently replace this file. The text proves that the refused
    // rename left the target as it was.
    std::ofstream(folder + "/taken.txt") << "keep me";
    const auto taken = U("taken.txt");
    EXPECT_EQ(FSRenameUnicode(&file, taken.size(), Units(taken), 0, nullptr), dupFNErr);
    EXPECT_EQ(TessamoTest::ReadFile(folder + "/taken.txt"), "keep me");
    // Receives the ref for the new name; the deletes at the end go through it and not through the
    // ref from before the rename.
    FSRef renamed{};
    const auto free = U("moved.txt");
    ASSERT_EQ(FSRenameUnicode(&file, free.size(), Units(free), 0, &renamed), noErr);
    EXPECT_EQ(TessamoTest::ReadFile(folder + "/moved.txt"), "content");

    std::ofstream(folder + "/sub/inner") << "";
    // One entry is enough to make the delete fail. The same ref succeeds once the folder is empty.
    EXPECT_EQ(FSDeleteObject(&dir), fBsyErr);
    fs::remove(folder + "/sub/inner");
    EXPECT_EQ(FSDeleteObject(&dir), noErr);
    EXPECT_EQ(FSDeleteObject(&renamed), noErr);
    EXPECT_FALSE(fs::exists(folder + "/moved.txt"));
    EXPECT_EQ(FSDeleteObject(&renamed), fnfErr);
}

TEST(FSRefTest, CatalogInformation)
{
    const std::string folder = TessamoTest::MakeTempFolder("catalog");
    const std::time_t before = std::time(nullptr);
    std::ofstream(folder + "/f.png") << "12345";
    const FSRef file = RefOf(folder + "/f.png");

    FSCatalogInfo info{};
    HFSUniStr255 name{};
    FSRef parent{};
    ASSERT_EQ(FSGetCatalogInfo(&file,
                               kFSCatInfoNodeFlags | kFSCatInfoCreateDate | kFSCatInfoContentMod |
                                   kFSCatInfoDataSizes | kFSCatInfoFinderInfo,
                               &info, &name, nullptr, &parent),
              noErr);
    EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
    EXPECT_EQ(info.dataLogicalSize, 5u);
    // The name is built from its stored length, so the check does not depend on a terminator in
    // the unicode array.
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name.unicode), name.length), u"f.png");
    EXPECT_EQ(fs::path(parent.path), fs::canonical(folder));
    // Dates count seconds from 1904.
    const std::int64_t created =
        (std::int64_t{info.createDate.highSeconds} << 32 | info.createDate.lowSeconds) - 2082844800;
    // The date's high and low halves were joined and moved to the Unix epoch first: a raw value of
    // 2082844800 becomes 0. The two seconds of slack absorb rounding between the file's timestamp
    // and std::time.
    EXPECT_GE(created, before - 2);
    EXPECT_LE(created, std::time(nullptr) + 2);

    // Type and creator go to user xattrs when the file system has them.
    FInfo finder{};
    finder.fdType = FOUR_CHAR_CODE("PNGf");
    finder.fdCreator = FOUR_CHAR_CODE("Tsmo");
    // Copies the bytes because finderInfo is a raw array. The other fields of info still hold the
    // values read above, but the mask in the next call selects the Finder information alone.
    std::memcpy(info.finderInfo, &finder, sizeof(finder));
    ASSERT_EQ(FSSetCatalogInfo(&file, kFSCatInfoFinderInfo, &info), noErr);
    // Attribute values carry no terminator. Eight zeroed bytes leave zeros after the four that are
    // read, so the string comparison ends in the right place.
    char value[8] = {};
    // The skip comes after the assertion on FSSetCatalogInfo, so that call must report noErr even
    // where the attribute cannot be read back.
    if (::getxattr(file.path, "user.mac.type", value, sizeof(value)) < 0)
        GTEST_SKIP() << "no user xattrs on " << folder;
    EXPECT_STREQ(value, "PNGf");
    FSCatalogInfo back{};
    ASSERT_EQ(FSGetCatalogInfo(&file, kFSCatInfoFinderInfo, &back, nullptr, nullptr, nullptr),
              noErr);
    FInfo read{};
    std::memcpy(&read, back.finderInfo, sizeof(read));
    EXPECT_EQ(read.fdType, FOUR_CHAR_CODE("PNGf"));
    EXPECT_EQ(read.fdCreator, FOUR_CHAR_CODE("Tsmo"));
}

TEST(FSForkTest, DataForksReadWriteAndEnd)
{
    const std::string folder = TessamoTest::MakeTempFolder("forks");
    std::ofstream(folder + "/f") << "hello";
    const FSRef file = RefOf(folder + "/f");

    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&file, 0, nullptr, fsRdWrPerm, &fork), noErr);
    char buffer[16] = {};
    ByteCount actual = 0;
    // Offset 1 and count 3 in "hello" give "ell" and leave the mark at 1 + 3 = 4, which the next
    // check reads.
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 1, 3, buffer, &actual), noErr);
    EXPECT_EQ(std::string(buffer, actual), "ell");
    SInt64 mark = 0;
    ASSERT_EQ(FSGetForkPosition(fork, &mark), noErr);
    EXPECT_EQ(mark, 4);
    // Reading past the end gives what there is and eofErr.
    EXPECT_EQ(FSReadFork(fork, fsAtMark, 0, 10, buffer, &actual), eofErr);
    // From mark 4 only the "o" is left of the five bytes, so one of the ten requested bytes
    // arrives.
    EXPECT_EQ(actual, 1u);
    // Offset 0 from the logical end appends: 5 + 3 gives the size of 8 expected below.
    EXPECT_EQ(FSWriteFork(fork, fsFromLEOF, 0, 3, "!!!", &actual), noErr);
    EXPECT_EQ(FSSetForkPosition(fork, fsFromStart, -1), posErr);
    SInt64 size = 0;
    ASSERT_EQ(FSGetForkSize(fork, &size), noErr);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(FSCloseFork(fork), noErr);
    // A closed reference number must be refused, not closed twice.
    EXPECT_EQ(FSCloseFork(fork), rfNumErr);
    EXPECT_EQ(TessamoTest::ReadFile(folder + "/f"), "hello!!!");

    ASSERT_EQ(FSOpenFork(&file, 0, nullptr, fsRdPerm, &fork), noErr);
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 1, "x", &actual), wrPermErr);
    EXPECT_EQ(FSCloseFork(fork), noErr);

    // The resource fork's name is asked for once and passed to the open, create and delete calls.
    // They give different errors: opening or deleting finds no fork, while creating one is
    // unsupported.
    HFSUniStr255 resource{};
    ASSERT_EQ(FSGetResourceForkName(&resource), noErr);
    EXPECT_EQ(FSOpenFork(&file, resource.length, resource.unicode, fsRdPerm, &fork),
              errFSForkNotFound);
    EXPECT_EQ(FSCreateFork(&file, resource.length, resource.unicode), errFSOperationNotSupported);
    // An empty name selects the data fork, which a file already has.
    EXPECT_EQ(FSCreateFork(&file, 0, nullptr), errFSForkExists);
    EXPECT_EQ(FSDeleteFork(&file, resource.length, resource.unicode), errFSForkNotFound);
    // Deleting the data fork leaves the file reading as empty.
    EXPECT_EQ(FSDeleteFork(&file, 0, nullptr), noErr);
    EXPECT_EQ(TessamoTest::ReadFile(folder + "/f"), "");
    const FSRef dir = RefOf(folder);
    EXPECT_EQ(FSOpenFork(&dir, 0, nullptr, fsRdPerm, &fork), notAFileErr);
}

TEST(AliasTest, ResolvesAfterTheTargetMoved)
{
    const std::string root = TessamoTest::MakeTempFolder("alias");
    fs::create_directories(root + "/docs/pics");
    std::ofstream(root + "/docs/list.txt") << "from";
    std::ofstream(root + "/docs/pics/target.png") << "target";
    const FSRef from = RefOf(root + "/docs/list.txt");
    const FSRef target = RefOf(root + "/docs/pics/target.png");

    AliasHandle alias = nullptr;
    ASSERT_EQ(FSNewAlias(&from, &target, &alias), noErr);
    FSRef resolved{};
    Boolean changed = true;
    // Nothing has moved yet, so the alias resolves without a from-file and changed must be reset
    // from its initial true.
    ASSERT_EQ(FSResolveAlias(nullptr, alias, &resolved, &changed), noErr);
    EXPECT_FALSE(changed);
    EXPECT_EQ(resolved.inode, target.inode);

    // The whole folder moves: found again relative to the from-file's new place.
    fs::rename(root + "/docs", root + "/moved");
    // The ref is made anew from the path after the rename, since the old path in from no longer
    // leads anywhere.
    const FSRef movedFrom = RefOf(root + "/moved/list.txt");
    ASSERT_EQ(FSResolveAlias(&movedFrom, alias, &resolved, &changed), noErr);
    EXPECT_TRUE(changed);
    EXPECT_EQ(fs::path(resolved.path), fs::canonical(root + "/moved/pics/target.png"));

    // Renamed in its folder: found by its inode.
    fs::rename(root + "/moved/pics/target.png", root + "/moved/pics/renamed.png");
    // Only the alias is passed, although root/docs, where it was made, is gone. This step needs
    // the folder move above to have happened first.
    ASSERT_EQ(FSResolveAlias(nullptr, alias, &resolved, &changed), noErr);
    EXPECT_EQ(fs::path(resolved.path), fs::canonical(root + "/moved/pics/renamed.png"));

    fs::remove(root + "/moved/pics/renamed.png");
    EXPECT_EQ(FSResolveAlias(nullptr, alias, &resolved, &changed), fnfErr);
    FSDisposeAlias(alias);

    AliasHandle none = nullptr;
    // The file behind target was just removed, so its ref is stale. A failed creation must leave
    // the handle null.
    EXPECT_EQ(FSNewAliasMinimal(&target, &none), fnfErr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(FSResolveAlias(nullptr, nullptr, &resolved, nullptr), paramErr);
}

TEST(FoldersTest, KindsMapToXDGAndComponentFolders)
{
    const std::string home = std::getenv("HOME");
    const std::string data = std::getenv("XDG_DATA_HOME");
    // An empty expected path means that the domain has no folder of that type.
    struct Case {
        SInt16 domain;
        OSType type;
        std::string expected;
    };
    const Case cases[] = {
        {kUserDomain, kPictureDocumentsFolderType, home + "/Pictures"},
        {kUserDomain, kDesktopFolderType, home + "/Desktop"},
        {kUserDomain, kDocumentsFolderType, home + "/Documents"},
        {kUserDomain, kMovieDocumentsFolderType, home + "/Videos"},
        {kUserDomain, kLogsFolderType, std::getenv("XDG_STATE_HOME")},
        {kUserDomain, kQuickTimeComponentsFolderType, data + "/QuickTime/Components"},
        {kLocalDomain, kQuickTimeComponentsFolderType, "/usr/local/lib/QuickTime/Components"},
        {kSystemDomain, kQuickTimeComponentsFolderType, "/usr/lib/QuickTime/Components"},
        {kUserDomain, kDesktopPicturesFolderType, ""},
        {kSystemDomain, kPictureDocumentsFolderType, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CarbonStandIn::FolderPathFor(c.domain, c.type), c.expected) << c.type;

    // Found without creating, then created on request; a file in the way refuses.
    FSRef ref{};
    // Clears what an earlier run may have left, so the first lookup really starts from a missing
    // folder.
    fs::remove_all(data + "/QuickTime");
    EXPECT_EQ(FSFindFolder(kUserDomain, kQuickTimeComponentsFolderType, kDontCreateFolder, &ref),
              fnfErr);
    EXPECT_FALSE(fs::exists(data + "/QuickTime"));
    ASSERT_EQ(FSFindFolder(kUserDomain, kQuickTimeComponentsFolderType, kCreateFolder, &ref),
              noErr);
    // Creation has to make both levels, since QuickTime itself was missing too.
    EXPECT_TRUE(fs::is_directory(data + "/QuickTime/Components"));
    // Needs HOME without a Videos directory, because the stream could not open one as a file. It
    // is removed again below so that it does not block later lookups.
    std::ofstream(home + "/Videos") << "a file";
    EXPECT_NE(FSFindFolder(kUserDomain, kMovieDocumentsFolderType, kCreateFolder, &ref), noErr);
    fs::remove(home + "/Videos");
    // Accepts any result except fnfErr, whether it is success or another error.
    EXPECT_NE(FSFindFolder(kSystemDomain, kFrameworksFolderType, kDontCreateFolder, &ref), fnfErr);
}

TEST(ResourcesTest, NoResourceFiles)
{
    // ResError reports on the call before it, so each check has to follow its own call directly.
    EXPECT_EQ(Get1Resource(FOUR_CHAR_CODE("alis"), 128), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    AddResource(nullptr, FOUR_CHAR_CODE("alis"), 128, nullptr);
    EXPECT_EQ(ResError(), resFNotFound);
}

} // namespace
