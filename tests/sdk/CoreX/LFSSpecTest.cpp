/*
 * Checks FSSpecs, which name an item by volume, parent folder ID and a short Pascal name, and the
 * classes built over them for names, file operations, aliases and typed opens. SpecIn turns a
 * folder path into a folder ID and then into an FSSpec, and UnixPathOf goes the other way, so most
 * expectations are plain path comparisons. Because the parent is held as an ID, moving or renaming
 * a folder matters as much as the item's own name. Operations on disk are confirmed through
 * std::filesystem and ReadAll, and refused calls are checked for leaving existing files as they
 * were.
 */
#include "Carbon/FSSpec.h"
#include "CoreX/LAliasSpec.h"
#include "CoreX/LFSSpec.h"
#include "CoreX/XFileName.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

namespace fs = std::filesystem;
using TessamoTest::LogCapture;

constexpr OSType kType = FOUR_CHAR_CODE("JPEG");
constexpr OSType kCreator = FOUR_CHAR_CODE("Tsmo");

// The tests resolve their temporary folder once at the start, so every path built from it can be
// compared as plain text.
std::string Canonical(const std::string& path)
{
    return fs::canonical(path).string();
}

// Puts the length in front as one byte: "new.txt" becomes the byte 7 and then the seven
// characters. The text may have at most 255 characters, which leaves room to pass names longer
// than an FSSpec takes.
std::string Pascal(const std::string& text)
{
    return std::string(1, static_cast<char>(text.size())) + text;
}

// The pointer lives only as long as the string. P(Pascal("x")) inside a call is fine, because the
// temporary lasts until the call has returned; storing the result would leave it dangling.
const unsigned char* P(const std::string& pascal)
{
    return reinterpret_cast<const unsigned char*>(pascal.c_str());
}

// The FSSpec of `name` inside the existing folder `folder`.
LFSSpec SpecIn(const std::string& folder, const std::string& name)
{
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr), noErr);
    LFSSpec folderSpec;
    EXPECT_TRUE(folderSpec.Construct(ref));
    long dirID = 0;
    // The folder's own ID is needed here, not its parent's, because it becomes the parent ID of
    // the new FSSpec.
    EXPECT_TRUE(folderSpec.GetFolderID(dirID));
    LFSSpec spec;
    const std::string pascal = Pascal(name);
    const OSErr err =
        FSMakeFSSpec(kFSSpecVolumeRefNum, static_cast<SInt32>(dirID), P(pascal), &spec);
    // fnfErr is accepted because the FSSpec is filled in even when the item is missing, as long as
    // the folder is known.
    EXPECT_TRUE(err == noErr || err == fnfErr) << err;
    return spec;
}

// Wrapping the argument again lets plain FSSpecs and LFSSpecs share one helper.
std::string UnixPathOf(const FSSpec& spec)
{
    std::string path;
    EXPECT_TRUE(LFSSpec(&spec).GetUnixPath(path));
    return path;
}

// A missing file reads as an empty string, so comparing with non-empty text also shows that the
// file exists.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// File types and creators need user extended attributes, which not every file system has. A probe
// file is written, tagged and removed, and the callers skip their type checks when tagging fails.
bool XattrsWork(const std::string& folder)
{
    const std::string probe = folder + "/xattr-probe";
    std::ofstream(probe) << "";
    const bool ok = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    return ok;
}

} // namespace

TEST(FSSpecTest, SpecsMapToPathsThroughFolderIDs)
{
    const std::string t = Canonical(TessamoTest::MakeTempFolder("spec-map"));
    fs::create_directory(t + "/sub");
    std::ofstream(t + "/sub/file.txt") << "data";

    const LFSSpec file = SpecIn(t + "/sub", "file.txt");
    EXPECT_EQ(file.vRefNum, kFSSpecVolumeRefNum);
    EXPECT_EQ(UnixPathOf(file), t + "/sub/file.txt");
    EXPECT_TRUE(file.FileExists());
    EXPECT_FALSE(file.IsFolder());

    // The FSRef and FSSpec forms lead to each other, and a folder keeps its ID.
    FSRef ref{};
    ASSERT_EQ(FSpMakeFSRef(&file, &ref), noErr);
    FSSpec back{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &back, nullptr), noErr);
    EXPECT_EQ(back.parID, file.parID);
    // The name has no terminating zero; its length comes from name[0].
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.name + 1), back.name[0]), "file.txt");

    // A missing item in a known folder is an FSSpec that can be created.
    FSSpec missing{};
    // The error reports the missing item, yet missing is filled in and gives a path below.
    EXPECT_EQ(FSMakeFSSpec(kFSSpecVolumeRefNum, file.parID, P(Pascal("new.txt")), &missing),
              fnfErr);
    EXPECT_EQ(UnixPathOf(missing), t + "/sub/new.txt");

    struct Case {
        SInt16 volume;
        std::string name;
        OSErr err;
    };
    // Slash and colon are separators in the two path styles and ".." is a step, not a name, so
    // these are bad names. A name of 64 characters is one more than the 63 that fit. Volume 5 does
    // not exist, while 0 stands for the default volume and finds the file.
    const Case cases[] = {
        {kFSSpecVolumeRefNum, "a/b", bdNamErr},
        {kFSSpecVolumeRefNum, "a:b", bdNamErr},
        {kFSSpecVolumeRefNum, "..", bdNamErr},
        {kFSSpecVolumeRefNum, std::string(64, 'n'), errFSNameTooLong},
        {5, "file.txt", nsvErr},
        {0, "file.txt", noErr},
    };
    for (const Case& c : cases) {
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(c.volume, file.parID, P(Pascal(c.name)), &spec), c.err) << c.name;
    }
    FSSpec unknown{};
    // An unknown folder gives dirNFErr and not fnfErr, so a caller can tell an item that could be
    // created from a place that does not exist.
    EXPECT_EQ(FSMakeFSSpec(kFSSpecVolumeRefNum, 999999, P(Pascal("x")), &unknown), dirNFErr);

    // A folder that moved away no longer answers to its ID.
    fs::rename(t + "/sub", t + "/moved");
    FSSpec stale{};
    EXPECT_EQ(FSMakeFSSpec(kFSSpecVolumeRefNum, file.parID, P(Pascal("file.txt")), &stale),
              dirNFErr);
    EXPECT_FALSE(file.FileExists());
    // Looking the folder up again under its new path makes its items reachable once more.
    EXPECT_EQ(UnixPathOf(SpecIn(t + "/moved", "file.txt")), t + "/moved/file.txt");
}

TEST(FSSpecTest, ColonAndPOSIXPathsWalkUpToTheVolume)
{
    const std::string t = Canonical(TessamoTest::MakeTempFolder("spec-paths"));
    fs::create_directories(t + "/a/b");
    const LFSSpec spec = SpecIn(t + "/a/b", "leaf.txt");

    // Builds the expected colon path: /tmp/x/a/b gives "/:tmp:x:a:b:". Iterating an absolute path
    // yields "/" first, which is skipped because the volume name already stands for it.
    std::string colon = "/:";
    for (const auto& part : fs::path(t + "/a/b"))
        if (part != "/")
            colon += part.string() + ":";
    CoreCString text;
    ASSERT_TRUE(spec.GetJustPath(text));
    EXPECT_STREQ(text.c_str(), colon.c_str());
    ASSERT_TRUE(spec.GetFullPath(text));
    EXPECT_STREQ(text.c_str(), (colon + "leaf.txt").c_str());
    // Comparing with a C string goes by the full colon path, not just the name.
    EXPECT_TRUE(spec == (colon + "leaf.txt").c_str());
    ASSERT_TRUE(spec.GetJustPath_unix(text));
    // The folder path keeps its trailing slash, so a name can be appended directly.
    EXPECT_STREQ(text.c_str(), (t + "/a/b/").c_str());

    unsigned char cut[256];
    // The limit counts characters and not the length byte: with 5, cut[0] is 5 and the front of
    // the path is kept.
    ASSERT_TRUE(spec.GetFullPath(cut, 5));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cut + 1), cut[0]), colon.substr(0, 5));

    // An item of the root folder: the volume alone.
    FSSpec usr{};
    ASSERT_EQ(FSMakeFSSpec(kFSSpecVolumeRefNum, fsRtDirID, P(Pascal("usr")), &usr), noErr);
    const LFSSpec rootItem(&usr);
    ASSERT_TRUE(rootItem.GetJustPath(text));
    EXPECT_STREQ(text.c_str(), "/:");
    ASSERT_TRUE(rootItem.GetFullPath(text));
    EXPECT_STREQ(text.c_str(), "/:usr");
    EXPECT_EQ(UnixPathOf(usr), "/usr");
    LFSSpec parent;
    // The walk up ends at the volume, so an item of the root folder has no parent to give.
    EXPECT_FALSE(rootItem.GetParentFolder(parent));

    LFSSpec bParent;
    ASSERT_TRUE(spec.GetParentFolder(bParent));
    // The parent is the folder that holds leaf.txt, although leaf.txt itself was never made.
    EXPECT_EQ(UnixPathOf(bParent), t + "/a/b");

    LogCapture log;
    FSSpec stale = spec;
    stale.parID = 999999;
    // The colon path is built from the folder ID, so an ID that leads nowhere makes the call fail.
    EXPECT_FALSE(LFSSpec(&stale).GetJustPath(text));
}

TEST(LFSSpecTest, NamesAndExtensions)
{
    const LFSSpec longName(std::string(70, 'x').c_str());
    // A long name is cut to the 63 characters an FSSpec holds, where FSMakeFSSpec refuses it with
    // errFSNameTooLong.
    EXPECT_EQ(longName.name[0], 63);

    struct ExtensionCase {
        const char* name;
        const char* ext;
        bool has;
    };
    // Case is ignored, but the extension must follow at least one character: ".jpg" alone does not
    // count as having it, and neither does "jpg", which is shorter than ".JPG". A null extension
    // matches nothing.
    const ExtensionCase hasCases[] = {
        {"photo.jpg", ".JPG", true},  {"jpg", ".JPG", false},        {".jpg", ".jpg", false},
        {"photo.png", ".jpg", false}, {"photo.jpg", nullptr, false},
    };
    for (const ExtensionCase& c : hasCases)
        EXPECT_EQ(LFSSpec(c.name).HasExtension(c.ext), c.has) << c.name;

    struct AddCase {
        std::string name;
        const char* ext;
        std::string result;
    };
    const std::string longExtension(40, 'e');
    // The name is shortened so that it and the extension fit in 31 characters: 30 letters plus
    // ".jpeg" keeps 26, since 26 + 5 = 31. Folders before the last colon are not counted, so
    // ".tif" leaves 27. An extension of 40 characters leaves no room, and it replaces the name
    // whole.
    const AddCase addCases[] = {
        {std::string(30, 'a'), ".jpeg", std::string(26, 'a') + ".jpeg"},
        {"short", ".jpeg", "short.jpeg"},
        {"disk:folder:" + std::string(30, 'b'), ".tif",
         "disk:folder:" + std::string(27, 'b') + ".tif"},
        {"name", longExtension.c_str(), longExtension},
    };
    for (const AddCase& c : addCases) {
        LFSSpec spec(c.name.c_str());
        spec.AddExtension(c.ext);
        CoreCString out;
        ASSERT_TRUE(spec.GetJustName(out));
        EXPECT_STREQ(out.c_str(), c.result.c_str()) << c.name;
    }
    LFSSpec replaced("picture.old.png");
    // Only the part from the last dot is replaced, so ".old" stays.
    replaced.ReplaceExtension(".jpg");
    CoreCString out;
    ASSERT_TRUE(replaced.GetJustName(out));
    EXPECT_STREQ(out.c_str(), "picture.old.jpg");
}

TEST(LFSSpecTest, FileOperations)
{
    const std::string t = Canonical(TessamoTest::MakeTempFolder("spec-files"));
    LFSSpec spec = SpecIn(t, "made.jpg");
    ASSERT_FALSE(spec.Exists());
    ASSERT_TRUE(spec.CreateFile(kType, kCreator));
    EXPECT_TRUE(fs::is_regular_file(t + "/made.jpg"));
    if (XattrsWork(t)) {
        EXPECT_TRUE(spec.IsFileTypeCreator(kType, kCreator));
        ASSERT_TRUE(spec.SetFileType(FOUR_CHAR_CODE("PNGf")));
        ASSERT_TRUE(spec.SetCreator(FOUR_CHAR_CODE("ogle")));
        EXPECT_EQ(spec.GetFileType(), FOUR_CHAR_CODE("PNGf"));
        EXPECT_EQ(spec.GetCreator(), FOUR_CHAR_CODE("ogle"));
    }
    unsigned long modified = 0, created = 0;
    EXPECT_TRUE(spec.GetModificationDateTime(modified));
    EXPECT_TRUE(spec.GetCreationDateTime(created));
    EXPECT_GT(modified, 2082844800ul); // after 1970

    {
        LogCapture log;
        std::ofstream(t + "/made.jpg") << "keep";
        EXPECT_FALSE(spec.CreateFile(kType, kCreator)); // never replaces
        EXPECT_EQ(ReadAll(t + "/made.jpg"), "keep");
        // OSErr -48 is dupFNErr, which shows that the create was refused for the existing name and
        // not for some other reason.
        EXPECT_TRUE(log.Contains("VERIFY_ERR FAILED: OSErr:-48"));
    }

    // A rename leaves this FSSpec on the old name.
    ASSERT_TRUE(spec.FileRename("renamed.jpg"));
    EXPECT_FALSE(spec.FileExists());
    EXPECT_TRUE(fs::exists(t + "/renamed.jpg"));
    {
        LogCapture log;
        std::ofstream(t + "/other.jpg") << "other";
        const LFSSpec renamed = SpecIn(t, "renamed.jpg");
        // A rename onto a name in use fails and leaves the file that has it untouched.
        EXPECT_FALSE(renamed.FileRename("other.jpg"));
        EXPECT_EQ(ReadAll(t + "/other.jpg"), "other");
    }

    // Moving an FSSpec into a folder, or beside an item.
    fs::create_directory(t + "/dest");
    LFSSpec moving = SpecIn(t, "renamed.jpg");
    // ReplaceFolder changes the FSSpec only. The file stays in t throughout, which is why the
    // FileDelete below still finds it once the FSSpec points back there.
    ASSERT_TRUE(moving.ReplaceFolder(SpecIn(t, "dest")));
    EXPECT_EQ(UnixPathOf(moving), t + "/dest/renamed.jpg");
    // other.jpg is a file, so the folder that holds it is taken.
    ASSERT_TRUE(moving.ReplaceFolder(SpecIn(t, "other.jpg")));
    EXPECT_EQ(UnixPathOf(moving), t + "/renamed.jpg");

    HFSUniStr255 unicode{};
    ASSERT_TRUE(moving.GetJustName(unicode));
    // The length counts UTF-16 units, without a length byte or terminator: "renamed.jpg" has 11.
    EXPECT_EQ(unicode.length, 11);
    EXPECT_TRUE(moving.FlushVolume());
    ASSERT_TRUE(moving.FileDelete());
    EXPECT_FALSE(fs::exists(t + "/renamed.jpg"));

    // Files have no resource forks: making one fails and leaves no file behind.
    LogCapture log;
    const LFSSpec forked = SpecIn(t, "forked");
    EXPECT_FALSE(forked.CreateFileWithResFork(kType, kCreator));
    EXPECT_FALSE(fs::exists(t + "/forked"));
}

TEST(LFSSpecTest, TypedFopenAndResourceForks)
{
    const std::string t = Canonical(TessamoTest::MakeTempFolder("spec-fopen"));
    const LFSSpec spec = SpecIn(t, "typed.bin");
    // Here the creator comes before the type, the reverse of CreateFile. Both are OSType, so the
    // compiler accepts swapped arguments without a word.
    std::FILE* stream = fopen(&spec, "w", kCreator, kType);
    ASSERT_NE(stream, nullptr);
    std::fputs("hello", stream);
    std::fclose(stream);
    EXPECT_EQ(ReadAll(t + "/typed.bin"), "hello");
    if (XattrsWork(t)) {
        EXPECT_TRUE(spec.IsFileTypeCreator(kType, kCreator));
    }

    LogCapture log;
    struct Case {
        const char* mode;
        bool exists;
    };
    // Asking for the resource fork always fails here, and neither the existing file nor the
    // folder is changed by it.
    const Case cases[] = {{"r", true}, {"r+", true}, {"w", true}, {"w", false}, {"a", false}};
    for (const Case& c : cases) {
        const LFSSpec target = SpecIn(t, c.exists ? "typed.bin" : "fresh.bin");
        // Starting from 7 shows that the call itself writes -1 on failure.
        short resFile = 7;
        EXPECT_EQ(MAC_fopen(&target, c.mode, kCreator, kType, &resFile), nullptr) << c.mode;
        EXPECT_EQ(resFile, -1);
        EXPECT_EQ(ReadAll(t + "/typed.bin"), "hello");
        EXPECT_FALSE(fs::exists(t + "/fresh.bin")) << c.mode;
    }
    // A null output asks for no resource fork, so the same file opens normally.
    stream = MAC_fopen(&spec, "r", kCreator, kType, nullptr);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);

    // The LFSRef form opens no resource file and says so, even without an output.
    const LFSRef ref((t + "/typed.bin").c_str());
    short resFile = 3;
    stream = MAC_fopen(ref, "r", kCreator, kType, &resFile);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_EQ(resFile, -1);
    stream = MAC_fopen(ref, "r", kCreator, kType, nullptr);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
}

TEST(XFileNameTest, NamesOverOneReference)
{
    const std::string t = Canonical(TessamoTest::MakeTempFolder("xfilename"));
    std::ofstream(t + "/a.txt") << "a";
    std::ofstream(t + "/b.txt") << "b";

    const XFileName a((t + "/a.txt").c_str());
    const XFileName b((t + "/b.txt").c_str());
    ASSERT_TRUE(a.IsConstructed());
    EXPECT_TRUE(a.FileExists());

    // NameOf shares one buffer between all names.
    const char* first = a.NameOf();
    EXPECT_EQ(std::string(first), t + "/a.txt");
    EXPECT_EQ(std::string(b.NameOf()), t + "/b.txt");
    // The pointer kept from a now reads as b's path, so a caller must copy the text before the
    // next NameOf on any name.
    EXPECT_EQ(std::string(first), t + "/b.txt");

    // Equal modification dates are neither older nor newer.
    const struct timespec same[2] = {{1000000000, 5}, {1000000000, 5}};
    // The first entry is the access time and the second the modification time. Only the second
    // differs, by one second, so the comparison cannot be passing because of access times.
    const struct timespec later[2] = {{1000000000, 5}, {1000000001, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (t + "/a.txt").c_str(), same, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (t + "/b.txt").c_str(), same, 0), 0);
    EXPECT_FALSE(a.IsOlderThan(b));
    EXPECT_FALSE(b.IsOlderThan(a));
    EXPECT_FALSE(a.IsNewerThan(b));
    ASSERT_EQ(::utimensat(AT_FDCWD, (t + "/b.txt").c_str(), later, 0), 0);
    EXPECT_TRUE(a.IsOlderThan(b));
    EXPECT_TRUE(b.IsNewerThan(a));

    // The FSSpec form of the name, and a name of an item still to be made.
    LFSSpec spec;
    ASSERT_TRUE(a.GetSystemRepresentation(spec));
    EXPECT_EQ(UnixPathOf(spec), t + "/a.txt");
    const XFileName fresh(&spec, nullptr);
    EXPECT_TRUE(fresh.IsConstructed());
    // An empty name makes SpecIn give the folder itself, so the extra name below is placed inside
    // t.
    const LFSSpec folder = SpecIn(t, "");
    const XFileName latent(&folder, "later.dat");
    ASSERT_TRUE(latent.IsConstructed());
    EXPECT_FALSE(latent.FileExists());
    // Opening for writing creates the file, and the same name object then sees it without being
    // rebuilt.
    std::FILE* stream = latent.fopen("w");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_TRUE(latent.FileExists());

    // A rename works on a copy: this name still names the old item.
    ASSERT_TRUE(latent.RenameFile("moved.dat"));
    EXPECT_TRUE(fs::exists(t + "/moved.dat"));
    EXPECT_EQ(std::string(latent.NameOf()), t + "/later.dat");

    LogCapture log;
    XFileName copy(static_cast<const XFileName*>(nullptr));
    EXPECT_FALSE(copy.IsConstructed());
    // Assignment takes a pointer: a null one empties the name, even if it named something before.
    copy = &a;
    EXPECT_TRUE(copy.IsConstructed());
    copy = static_cast<const XFileName*>(nullptr);
    EXPECT_FALSE(copy.IsConstructed());
    FSRef parent{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(t.c_str()), &parent, nullptr), noErr);
    EXPECT_TRUE(copy.Construct(&parent, "a.txt"));
    // This form of Construct wants an item that exists, unlike the FSSpec form above, which
    // accepts later.dat before it is made.
    EXPECT_FALSE(copy.Construct(&parent, "missing.txt"));
    FSRef out{};
    // A null relative name gives -1 and not a crash or an unchanged success.
    EXPECT_EQ(XFileName::FSRef_ConstructFromParentAndRelativeName(out, parent, nullptr), -1);
    EXPECT_FALSE(XFileName(static_cast<const char*>(nullptr)).IsConstructed());
}

TEST(LAliasSpecTest, FindsTheFileAgain)
{
    const std::string t = Canonical(TessamoTest::MakeTempFolder("alias-spec"));
    std::ofstream(t + "/target.txt") << "t";
    const LFSSpec target = SpecIn(t, "target.txt");

    LAliasSpec alias(&target);
    ASSERT_NE(alias.Handle(), nullptr);
    EXPECT_TRUE(alias.IsResolved());
    fs::rename(t + "/target.txt", t + "/renamed.txt");
    // Nothing is left at the recorded name, so IsResolved answers false, yet GetFileSpec can still
    // track the file down under its new name.
    EXPECT_FALSE(alias.IsResolved());
    FSSpec found{};
    ASSERT_TRUE(alias.GetFileSpec(found));
    EXPECT_EQ(UnixPathOf(found), t + "/renamed.txt");
    FSRef ref{};
    ASSERT_TRUE(alias.GetFileRef(ref));

    // The caller owns this handle. borrowed below only uses it, so it is disposed of once, after
    // that scope ends.
    const AliasHandle handle = LFSSpec(&found).AsNewAliasHandle(nullptr);
    ASSERT_NE(handle, nullptr);
    {
        LAliasSpec borrowed(handle);
        ASSERT_TRUE(borrowed.GetFileSpec(found));
        EXPECT_EQ(UnixPathOf(found), t + "/renamed.txt");
    }
    FSDisposeAlias(handle);

    LogCapture log;
    LAliasSpec empty;
    Boolean changed = true;
    // With no handle there is nothing to resolve, so the call reports paramErr.
    EXPECT_EQ(empty.ResolveWasChanged(changed), paramErr);
    EXPECT_FALSE(empty.GetFileSpec(found));
    // target still names target.txt, which was renamed above, and an alias needs an existing item.
    EXPECT_EQ(LFSSpec(&target).AsNewAliasHandle(nullptr), nullptr); // no longer exists
}
