/*
 * Exercises file references on real temporary folders: how a POSIX path becomes a folder plus a
 * latent path, how normalising, creating, renaming and deleting move a reference between its
 * states, and how aliases and data forks are made from one. A reference is turned back into text
 * with PathOf and compared with an expected path, while effects on disk are checked separately
 * through std::filesystem or ReadFile. Tests of refused calls often keep a LogCapture alive and
 * look in its text for the condition that failed.
 */
#include "CoreX/LAliasRef.h"
#include "CoreX/LFSRef.h"
#include "CoreX/LFileFork.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using TessamoTest::LogCapture;

// GetUnixPath answers with symbolic links resolved, so expected paths must be resolved too.
// fs::canonical throws for a missing path, so names not made yet are appended to the result
// instead of being passed in.
std::string Canonical(const std::string& path)
{
    return fs::canonical(path).string();
}

// A failed lookup is recorded by EXPECT and the test carries on with whatever the path then holds.
std::string PathOf(const LFSRef& ref)
{
    std::string path;
    EXPECT_TRUE(ref.GetUnixPath(path));
    return path;
}

TEST(LFSRefTest, LatentPathsFromPOSIXPaths)
{
    const std::string t = TessamoTest::MakeTempFolder("latent");
    std::ofstream(t + "/file.txt") << "x";

    // Neither new nor sub exists, so the reference holds the folder t and keeps both names as its
    // latent path.
    LFSRef deep((t + "/new/sub").c_str());
    EXPECT_TRUE(deep.IsState(LFSRef::State_ExistsWithLatentPath));
    std::string latent;
    ASSERT_TRUE(deep.GetLatentPath(latent));
    EXPECT_EQ(latent, "new/sub");
    EXPECT_EQ(PathOf(deep), Canonical(t) + "/new/sub");
    // A latent path of two names is not one item: it does not normalise, and is never created.
    LogCapture log;
    EXPECT_FALSE(deep.Normalize());
    // The creates run on temporary copies, so deep itself cannot change between the checks.
    EXPECT_FALSE(LFSRef(deep).CreateFolder());
    EXPECT_FALSE(LFSRef(deep).CreateFile());
    EXPECT_FALSE(fs::exists(t + "/new"));

    // The last name stays latent even though the file is already there. Only Normalize looks it up
    // and moves the reference to State_Exists.
    LFSRef file((t + "/file.txt").c_str());
    EXPECT_TRUE(file.IsState(LFSRef::State_ExistsWithLatentPath));
    ASSERT_TRUE(file.GetLatentPath(latent));
    EXPECT_EQ(latent, "file.txt");
    EXPECT_TRUE(file.Normalize());
    EXPECT_TRUE(file.IsState(LFSRef::State_Exists));
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(file.IsFile());
    EXPECT_FALSE(file.IsFolder());

    // With a trailing slash there is no last name to keep apart, so the folder is the item at once
    // and no Normalize is needed.
    LFSRef folder((t + "/").c_str());
    EXPECT_TRUE(folder.IsState(LFSRef::State_Exists));
    EXPECT_TRUE(folder.IsFolder());

    LFSRef tmpX;
    FSRef tmp{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/tmp"), &tmp, nullptr), noErr);
    ASSERT_TRUE(tmpX.Construct(&tmp, "x"));
    // Only /tmp is resolved here, since x need not exist.
    EXPECT_EQ(PathOf(tmpX), Canonical("/tmp") + "/x");

    LogCapture nullLog;
    // The cast picks the C string constructor; a bare nullptr would fit the FSSpec pointer form as
    // well.
    EXPECT_FALSE(LFSRef(static_cast<const char*>(nullptr)).IsValid());
}

TEST(LFSRefTest, CreateRenameAndDelete)
{
    const std::string t = TessamoTest::MakeTempFolder("create");
    LFSRef ref((t + "/made.txt").c_str());
    // A successful create turns the latent name into the item itself, so the state changes without
    // a call to Normalize.
    ASSERT_TRUE(ref.CreateFile(FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("Tsmo")));
    EXPECT_TRUE(ref.IsState(LFSRef::State_Exists));
    EXPECT_TRUE(fs::is_regular_file(t + "/made.txt"));

    // A second create of the same name is refused and leaves the file alone.
    std::ofstream(t + "/made.txt") << "data";
    LogCapture log;
    LFSRef again((t + "/made.txt").c_str());
    EXPECT_FALSE(again.CreateFile());
    EXPECT_EQ(TessamoTest::ReadFile(t + "/made.txt"), "data");

    // A state-1 reference has no name to create.
    LFSRef folder(t.c_str());
    // Built from t without a trailing slash, the reference starts with t's own name latent, so it
    // has to be normalised before it counts as a state-1 reference.
    ASSERT_TRUE(folder.Normalize());
    EXPECT_FALSE(folder.CreateFolder());
    EXPECT_TRUE(log.Contains(" code : HasState(State_HasLatentPath)"));

    // Renames never replace an existing file.
    std::ofstream(t + "/other.txt") << "other";
    EXPECT_FALSE(ref.RenameFile("other.txt"));
    EXPECT_EQ(TessamoTest::ReadFile(t + "/other.txt"), "other");
    // A new name must be a single name; one with a slash would be a path. Both refusals leave ref
    // on made.txt, which the next rename depends on.
    EXPECT_FALSE(ref.RenameFile("a/b"));
    ASSERT_TRUE(ref.RenameFile("renamed.txt"));
    EXPECT_EQ(TessamoTest::ReadFile(t + "/renamed.txt"), "data");
    // The reference follows the file to its new name.
    EXPECT_EQ(PathOf(ref), Canonical(t) + "/renamed.txt");

    // FileDelete leaves the reference naming the missing file.
    ASSERT_TRUE(ref.FileDelete());
    EXPECT_FALSE(fs::exists(t + "/renamed.txt"));
    EXPECT_TRUE(ref.IsState(LFSRef::State_ExistsWithLatentPath));
    EXPECT_EQ(PathOf(ref), Canonical(t) + "/renamed.txt");
    EXPECT_FALSE(ref.FileExists());
    // The kept name is now the latent path, so the same reference can make the file again without
    // being rebuilt.
    ASSERT_TRUE(ref.CreateFile());
    EXPECT_TRUE(fs::exists(t + "/renamed.txt"));

    LFSRef sub((t + "/sub").c_str());
    ASSERT_TRUE(sub.CreateFolder());
    EXPECT_TRUE(sub.IsFolder());
    // The file and folder deletes are not interchangeable: DeleteFile refuses a folder and leaves
    // it for DeleteFolder.
    EXPECT_FALSE(sub.DeleteFile());
    EXPECT_TRUE(sub.DeleteFolder());
    EXPECT_FALSE(fs::exists(t + "/sub"));
}

TEST(LFSRefTest, NamesExtensionsAndFolders)
{
    const std::string t = TessamoTest::MakeTempFolder("names");
    fs::create_directories(t + "/inner");
    std::ofstream(t + "/inner/photo.jpg") << "x";
    FSRef folder{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(t.c_str()), &folder, nullptr), noErr);

    struct Case {
        const char* extension;
        bool replace;
        const char* expected;
    };
    // AddExtension appends the text as given, so "txt" without a dot gives atxt. ReplaceExtension
    // supplies the dot itself and also accepts a name that has no extension yet: a with png
    // becomes a.png.
    const Case cases[] = {
        {".txt", false, "a.txt"},
        {"txt", false, "atxt"},
        {"png", true, "a.png"},
    };
    for (const auto& c : cases) {
        LFSRef a;
        ASSERT_TRUE(a.Construct(&folder, "a"));
        ASSERT_TRUE(c.replace ? a.ReplaceExtension(c.extension) : a.AddExtension(c.extension));
        EXPECT_EQ(PathOf(a), Canonical(t) + "/" + c.expected) << c.extension;
    }

    LFSRef photo((t + "/inner/photo.jpg").c_str());
    ASSERT_TRUE(photo.Normalize());
    // The extension is given without its dot and matched without regard to case.
    EXPECT_TRUE(photo.HasExtension("JPG"));
    std::string name;
    ASSERT_TRUE(photo.GetJustName(name));
    EXPECT_EQ(name, "photo.jpg");
    ASSERT_TRUE(photo.ReplaceExtension("png"));
    // Only the reference changes, not the disk: inner/photo.jpg is still there for jpg to
    // normalise to below.
    EXPECT_EQ(PathOf(photo), Canonical(t) + "/inner/photo.png");

    // The parent of an existing item is the folder that holds it, not the item.
    LFSRef jpg((t + "/inner/photo.jpg").c_str());
    ASSERT_TRUE(jpg.Normalize());
    LFSRef parent;
    ASSERT_TRUE(jpg.GetParentFolder(parent));
    EXPECT_EQ(PathOf(parent), Canonical(t + "/inner"));
    LFSRef innerFolder((t + "/inner/").c_str());
    ASSERT_TRUE(innerFolder.GetParentFolder(parent));
    EXPECT_EQ(PathOf(parent), Canonical(t));

    LFSRef moved(jpg);
    LFSRef top(t.c_str());
    // top still carries t's name as a latent path, and ReplaceFolder accepts it in that form. The
    // file stays in inner; moved merely names a place in t.
    ASSERT_TRUE(moved.ReplaceFolder(top));
    EXPECT_EQ(PathOf(moved), Canonical(t) + "/photo.jpg");
    ASSERT_TRUE(moved.ReplaceJustName("other.gif"));
    EXPECT_EQ(PathOf(moved), Canonical(t) + "/other.gif");

    LFSRef folderRef((t + "/inner/").c_str());
    LogCapture log;
    EXPECT_FALSE(folderRef.AddExtension(".txt"));
    EXPECT_TRUE(log.Contains(" code : !IsFolder()"));

    // Equality goes by the item named, not by the state: the left side still has photo.jpg latent
    // while jpg is normalised.
    EXPECT_TRUE(LFSRef((t + "/inner/photo.jpg").c_str()) == jpg);
    EXPECT_FALSE(LFSRef((t + "/inner/").c_str()) == jpg);
}

TEST(LFSRefTest, DatesTypesAndRecreate)
{
    const std::string t = TessamoTest::MakeTempFolder("dates");
    LFSRef ref((t + "/f.png").c_str());
    ASSERT_TRUE(ref.CreateFile(FOUR_CHAR_CODE("PNGf"), FOUR_CHAR_CODE("Tsmo")));
    std::ofstream(t + "/f.png") << "content";

    UTCDateTime created{};
    UTCDateTime modified{};
    ASSERT_TRUE(ref.GetDateTimeCreated(created));
    ASSERT_TRUE(ref.GetDateTimeModified(modified));
    // UTCDateTime counts seconds from the start of 1904, which is 2082844800 seconds before the
    // Unix epoch, so the current time is shifted to match.
    const std::int64_t now = static_cast<std::int64_t>(::time(nullptr)) + 2082844800;
    // highSeconds holds the bits above the low 32, so 1 and 0 stand for 4294967296 seconds. It is
    // widened before the shift because a narrower type cannot be shifted by 32.
    const std::int64_t c = (std::int64_t{created.highSeconds} << 32) | created.lowSeconds;
    const std::int64_t m = (std::int64_t{modified.highSeconds} << 32) | modified.lowSeconds;
    EXPECT_NEAR(static_cast<double>(c), static_cast<double>(now), 5.0);
    EXPECT_NEAR(static_cast<double>(m), static_cast<double>(now), 5.0);

    ASSERT_TRUE(ref.RecreateFile(FOUR_CHAR_CODE("JPEG"), FOUR_CHAR_CODE("Tsmo")));
    // Recreating drops the old content: the nine characters less two, "content", are gone and an
    // empty file has the name.
    EXPECT_EQ(TessamoTest::ReadFile(t + "/f.png"), "");
    char probe[4];
    // The type is kept in an extended attribute, which some file systems do not offer. The date
    // and content checks have already run by then, so only the type and creator checks are
    // skipped.
    if (::getxattr((t + "/f.png").c_str(), "user.mac.type", probe, sizeof(probe)) < 0)
        GTEST_SKIP() << "no user xattrs here";
    OSType type = 0;
    OSType creator = 0;
    ASSERT_TRUE(ref.GetFileTypeCreator(type, creator));
    EXPECT_EQ(type, FOUR_CHAR_CODE("JPEG"));
    EXPECT_EQ(creator, FOUR_CHAR_CODE("Tsmo"));
}

TEST(LFSRefTest, FlatRecordsAndDebugText)
{
    const std::string t = TessamoTest::MakeTempFolder("flat");
    LFSRef ref((t + "/caf\xC3\xA9.txt").c_str());
    LFSRef_data_t data{};
    // The record must carry the folder and the latent path, since back is built from it alone.
    data = ref;
    EXPECT_EQ(data.state, LFSRef::State_ExistsWithLatentPath);
    LFSRef back(data);
    EXPECT_EQ(PathOf(back), PathOf(ref));

    std::string text;
    ref.CoreDebugGetContents("label", text, false);
    // The whole text is compared, including the second mFSRef label with nothing after it, so a
    // change of layout has to be made here too.
    EXPECT_EQ(text, "label\n LFSRef contents = { mState:State_ExistsWithLatentPath '3'\n"
                    "mLatentPath:caf\xC3\xA9.txt\nmFSRef:" +
                        Canonical(t) + "\nmFSRef: \n}\n");
    LFSRef empty;
    empty.CoreDebugGetContents(nullptr, text, false);
    EXPECT_NE(text.find("State_Invalid '0'"), std::string::npos);
    EXPECT_NE(text.find("(empty)"), std::string::npos);
}

TEST(LFSRefTest, CurrentFolderAndChdir)
{
    char saved[1025];
    // The current folder belongs to the whole process, so it is saved here and restored at the end
    // for the tests that follow.
    ASSERT_NE(::getcwd(saved, sizeof(saved)), nullptr);
    const std::string t = TessamoTest::MakeTempFolder("cwd");
    LFSRef folder((t + "/").c_str());
    ASSERT_TRUE(folder.chdir());
    LFSRef cwd;
    ASSERT_TRUE(cwd.Construct_cwd());
    EXPECT_EQ(PathOf(cwd), Canonical(t));
    ASSERT_EQ(::chdir(saved), 0);
}

TEST(LAliasRefTest, ResolvesAfterTheTargetMovedAndFreesItsRecord)
{
    const std::string t = TessamoTest::MakeTempFolder("alias");
    fs::create_directories(t + "/a");
    std::ofstream(t + "/a/target") << "x";
    LFSRef target((t + "/a/target").c_str());
    LFSRef from((t + "/a/").c_str());
    FSRef fromRef{};
    ASSERT_TRUE(from.GetNormalizedRef(fromRef));

    // The alias is made relative to the folder a, and the caller owns the returned handle until
    // FSDisposeAlias.
    AliasHandle alias = target.AsNewAliasHandle(&fromRef);
    ASSERT_NE(alias, nullptr);
    fs::rename(t + "/a", t + "/b");
    LFSRef moved((t + "/b/").c_str());
    LFSRef resolved;
    Boolean changed = false;
    // After the rename the recorded place, a/target, is gone. The search gets the folder under its
    // new name, b, and changed reports that the target was not where the record had it.
    ASSERT_TRUE(resolved.ResolveAlias(alias, &changed, &moved));
    EXPECT_TRUE(changed);
    EXPECT_EQ(PathOf(resolved), Canonical(t + "/b/target"));
    FSDisposeAlias(alias);

    // A record made from an FSRef belongs to the LAliasRef (the leak checker sees the rest).
    FSRef targetRef{};
    ASSERT_TRUE(resolved.GetNormalizedRef(targetRef));
    {
        LAliasRef owned(targetRef);
        ASSERT_NE(owned.Handle(), nullptr);
        EXPECT_TRUE(owned.IsResolved());
        FSRef out{};
        ASSERT_TRUE(owned.GetFileRef(out));
        // The inode shows that the same file came back, whatever path led to it.
        EXPECT_EQ(out.inode, targetRef.inode);
        // A record sharing the handle does not own it.
        LAliasRef shared(owned);
        // Equal handles mean that nothing was copied. shared is destroyed before owned, so
        // disposing of the handle there would leave owned with a dead one.
        EXPECT_EQ(shared.Handle(), owned.Handle());
        std::string path;
        ASSERT_TRUE(shared.GetUnixPath(path));
        EXPECT_EQ(path, Canonical(t + "/b/target"));
    }

    // Destroying a record leaves a handle it was given alive.
    AliasHandle given = nullptr;
    ASSERT_EQ(FSNewAliasMinimal(&targetRef, &given), noErr);
    {
        LAliasRef borrowed(given);
        FSRef out{};
        EXPECT_TRUE(borrowed.GetFileRef(out));
    }
    FSRef stillThere{};
    // Resolving after borrowed is gone shows that the handle is still usable; the test then
    // disposes of it itself.
    EXPECT_EQ(FSResolveAlias(nullptr, given, &stillThere, nullptr), noErr);
    FSDisposeAlias(given);

    LAliasRef empty;
    Boolean flag = false;
    EXPECT_EQ(empty.ResolveWasChanged(flag), paramErr);
    LogCapture log;
    LAliasRef fromResource;
    // The cast to short selects the overload that looks for a resource by ID.
    EXPECT_FALSE(fromResource.Construct(static_cast<short>(128)));
    EXPECT_EQ(fromResource.Handle(), nullptr);
    EXPECT_TRUE(log.Contains(" code : ResError()"));
}

TEST(LFileForkTest, DataForkReadWriteAndClose)
{
    const std::string t = TessamoTest::MakeTempFolder("fork");
    LFSRef file((t + "/data.bin").c_str());
    ASSERT_TRUE(file.CreateFile());

    LFileFork fork;
    ASSERT_TRUE(fork.CreateData(file));
    ByteCount actual = 0;
    ASSERT_TRUE(fork.Write("abcdef", 6, fsFromStart, 0, &actual));
    EXPECT_EQ(actual, 6u);
    char buffer[16] = {};
    // Reading past the end counts as success with the bytes there were.
    EXPECT_TRUE(fork.Read(buffer, 10, fsFromStart, 2, &actual));
    // Ten bytes are asked for at offset 2 of a six-byte file, so four come back. actual sets the
    // length because buffer is not terminated by the read.
    EXPECT_EQ(std::string(buffer, actual), "cdef");
    SInt64 position = 0;
    ASSERT_TRUE(fork.GetPosition(position));
    // The read leaves the position after the last byte it got: 2 + 4 = 6.
    EXPECT_EQ(position, 6);
    EXPECT_TRUE(fork.Close());
    // Closing a fork that is already closed still succeeds.
    EXPECT_TRUE(fork.Close());

    LogCapture log;
    EXPECT_FALSE(fork.Read(buffer, 1, fsFromStart, 0, &actual));
    EXPECT_TRUE(log.Contains(" code : IsOpen()"));

    FSRef ref{};
    ASSERT_TRUE(file.GetNormalizedRef(ref));
    // The second argument names the fork, and a request for the resource fork is refused with fork
    // left closed.
    EXPECT_FALSE(fork.Create(&ref, &LHFSUnicodeName::sResourceFork()));
    EXPECT_FALSE(fork.IsOpen());
    // Deleting the data fork empties the file but keeps it in its folder.
    EXPECT_TRUE(LFileFork::DeleteDataFork(ref));
    EXPECT_EQ(TessamoTest::ReadFile(t + "/data.bin"), "");
    EXPECT_FALSE(LFileFork::DeleteResourceFork(ref));
}

} // namespace
