/*
 * Pins down the path rules of CoreUnixPath and the older LUnixPath, mostly with tables of input
 * and expected result. The early tests work on text alone: qualification, parent, name, extension,
 * component walks and comparison. Later ones build paths from CoreFoundation objects and then act
 * on real files in a temporary folder. LogCapture is used throughout to tell failures that are
 * reported from those that just return false.
 */
#include "CoreX/CoreUnixPath.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using TessamoTest::LogCapture;

TEST(CoreUnixPathTest, QualificationTable)
{
    struct Case {
        const char* path;
        bool full, partial, qualified, justName, root;
    };
    // Any slash makes a path qualified, and a leading one makes it fully qualified, so "a/" is
    // partial while "name" is just a name. The empty path is none of these.
    const Case cases[] = {
        {"/", true, false, true, false, true},      {"/a/b", true, false, true, false, false},
        {"a/b", false, true, true, false, false},   {"a/", false, true, true, false, false},
        {"name", false, false, false, true, false}, {"", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CoreUnixPath::IsFullyQualified(c.path), c.full);
        EXPECT_EQ(CoreUnixPath::IsPartiallyQualified(c.path), c.partial);
        EXPECT_EQ(CoreUnixPath::IsQualified(c.path), c.qualified);
        EXPECT_EQ(CoreUnixPath::IsJustName(c.path), c.justName);
        EXPECT_EQ(CoreUnixPath::IsRootPath(c.path), c.root);
        EXPECT_EQ(LUnixPath(c.path).IsRoot(), c.root);
    }
    // Null and empty input return false and also leave a report naming the condition that failed.
    LogCapture log;
    EXPECT_FALSE(CoreUnixPath::IsFullyQualified(nullptr));
    EXPECT_TRUE(log.Contains(" code : CoreUnixPath_NotNull"));
    EXPECT_FALSE(CoreUnixPath().IsQualified());
    EXPECT_TRUE(log.Contains(" code : !IsEmpty()"));
    EXPECT_FALSE(CoreUnixPath::IsJustName(nullptr));
}

TEST(CoreUnixPathTest, StringRules)
{
    struct Case {
        const char* path;
        const char* parent; // nullptr: none
        const char* extension;
        const char* justName;
    };
    // A trailing slash is ignored, so "/a/b/" has the name "b" and the parent "/a/". A path whose
    // only slash comes first, such as "/a", has neither. The extension is whatever follows the
    // last dot, even across a slash: "a.b/c" gives "b/c". A dot in first place, as in ".profile",
    // does not count.
    const Case cases[] = {
        {"/a/b/", "/a/", nullptr, "b"},    {"/a/b.txt", "/a/", "txt", "b.txt"},
        {"/a", nullptr, nullptr, nullptr}, {"a", nullptr, nullptr, nullptr},
        {"a/b", "a/", nullptr, "b"},       {".profile", nullptr, nullptr, nullptr},
        {"a.b/c", "a.b/", "b/c", "c"},     {"/", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out;
        // The output string is compared only on success; nothing here fixes what it holds after a
        // false result.
        EXPECT_EQ(CoreUnixPath::GetPathParent(c.path, out), c.parent != nullptr);
        if (c.parent != nullptr) {
            EXPECT_EQ(out, c.parent);
        }
        out.clear();
        EXPECT_EQ(CoreUnixPath::GetPathExtension(c.path, out), c.extension != nullptr);
        if (c.extension != nullptr) {
            EXPECT_EQ(out, c.extension);
        }
        out.clear();
        EXPECT_EQ(CoreUnixPath::GetPathJustName(c.path, out), c.justName != nullptr);
        if (c.justName != nullptr) {
            EXPECT_EQ(out, c.justName);
        }
    }
}

TEST(CoreUnixPathTest, TrailingSlashesAndExtensions)
{
    std::string p = "/";
    // The root is not special here: its slash is removed and leaves an empty string, and adding
    // one to that gives "/" again. The next call returns false because the slash is already there.
    EXPECT_TRUE(CoreUnixPath::RemoveTrailingSlash(p));
    EXPECT_EQ(p, "");
    EXPECT_TRUE(CoreUnixPath::AddTrailingSlash(p));
    EXPECT_EQ(p, "/");
    EXPECT_FALSE(CoreUnixPath::AddTrailingSlash(p));

    // The dot before the extension is optional and is not doubled.
    for (const char* ext : {".png", "png"}) {
        std::string photo = "photo";
        EXPECT_TRUE(CoreUnixPath::AddPathExtension(photo, ext));
        EXPECT_EQ(photo, "photo.png");
    }
    struct Replace {
        const char* path;
        const char* expected;
    };
    // Unlike GetPathExtension, replacing ignores a dot in a folder name, so "dir.d/file" gains
    // ".png". A name that is all extension loses everything after its slash: "/x/.hidden" becomes
    // "/x/.png".
    for (const auto& r : {Replace{"a.jpg", "a.png"}, Replace{"dir.d/file", "dir.d/file.png"},
                          Replace{"noext", "noext.png"}, Replace{"/x/.hidden", "/x/.png"}}) {
        std::string path = r.path;
        EXPECT_TRUE(CoreUnixPath::ReplacePathExtension(path, "png"));
        EXPECT_EQ(path, r.expected) << r.path;
    }
    std::string root = "/";
    EXPECT_FALSE(CoreUnixPath::AddPathExtension(root, "png"));
    EXPECT_FALSE(CoreUnixPath::ReplacePathExtension(root, "png"));

    EXPECT_TRUE(CoreUnixPath::HasPathExtension("X.PNG", ".png"));
    EXPECT_TRUE(CoreUnixPath("/p/X.PNG").HasExtension("png"));
    // The text after the last dot is "d/X", yet it must not match, because that dot belongs to the
    // folder.
    EXPECT_FALSE(CoreUnixPath("/p.d/X").HasExtension("d/X"));
    EXPECT_FALSE(CoreUnixPath::HasPathExtension("X.PNG", "jpg"));

    // The older class reads a missing extension without a report; the newer one reports it.
    LogCapture log;
    std::string ext;
    EXPECT_FALSE(LUnixPath::GetPathExtension("noext", ext));
    EXPECT_FALSE(LUnixPath::HasPathExtension("noext", "png"));
    EXPECT_EQ(log.Reports(), 0);
    EXPECT_FALSE(CoreUnixPath::GetPathExtension("noext", ext));
    EXPECT_TRUE(log.Contains(" code : int(rfound_dot_at) > 0"));
}

// Collects the pairs of a whole walk. The position is carried in base and name, so both must go
// back into GetNextPair as the previous call left them. A path with no first pair gives an empty
// list, and the limit of 16 ends a walk that would not stop by itself.
std::vector<std::pair<std::string, std::string>> Walk(const CoreUnixPath& path)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string base, name;
    if (!path.GetFirstPair(base, name))
        return pairs;
    do {
        pairs.emplace_back(base, name);
    } while (path.GetNextPair(base, name) && pairs.size() < 16);
    return pairs;
}

TEST(CoreUnixPathTest, ComponentWalks)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Each step moves one component from name to base, so joining the two gives the path again. A
    // plain name is the exception and gets "./" as its base. A trailing slash adds a last pair
    // with an empty name.
    EXPECT_EQ(Walk(CoreUnixPath("a/b/c")), (Pairs{{"a/", "b/c"}, {"a/b/", "c"}}));
    EXPECT_EQ(Walk(CoreUnixPath("/a/b")), (Pairs{{"/", "a/b"}, {"/a/", "b"}}));
    EXPECT_EQ(Walk(CoreUnixPath("name")), (Pairs{{"./", "name"}}));
    EXPECT_EQ(Walk(CoreUnixPath("/a/b/")), (Pairs{{"/", "a/b/"}, {"/a/", "b/"}, {"/a/b/", ""}}));
    EXPECT_EQ(Walk(CoreUnixPath("/")), (Pairs{{"/", ""}}));

    LogCapture log;
    std::string base, name;
    EXPECT_FALSE(CoreUnixPath().GetFirstPair(base, name));
    // GetNextPair needs a base from an earlier call; an empty one is refused and reported.
    base.clear();
    EXPECT_FALSE(CoreUnixPath("a/b").GetNextPair(base, name));
    EXPECT_TRUE(log.Contains(" code : !path.empty() && (base_length > 0)"));
    // A base that is not part of the path ends the walk instead of reading past it.
    base = "/much/longer/than/the/path/";
    name = "x/y";
    EXPECT_FALSE(CoreUnixPath("/a").GetNextPair(base, name));
}

TEST(CoreUnixPathTest, CaseInsensitiveCompare)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Letters are compared without case, so "a" comes before "B" although its byte value is
    // higher. Bytes from 0x80 up count as negative: 0xC3 is -61 and sorts before "e" (101), and
    // 0xFF (-1) sorts after 0x80 (-128).
    const Case cases[] = {
        {"PNG", "png", 0},   {"a", "B", -1},      {"B", "a", 1},         {"ab", "a", 1},
        {"a", "ab", -1},     {"", "", 0},         {"\xC3\xA9", "e", -1}, {"e", "\xC3\xA9", 1},
        {"\xFF", "\x80", 1}, {"\xC3", "\xC3", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stricmp(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(CoreUnixPathTest, FromStringsAndURLs)
{
    CoreUnixPath fromString(CFSTR("/tmp/caf\xC3\xA9"));
    EXPECT_STREQ(fromString, "/tmp/caf\xC3\xA9");
    CFURLRef url = CFStandIn::URLFromPath("/tmp/dir", true);
    CoreUnixPath fromURL(url);
    // The URL is released before the path is read, so the path must not depend on it. The URL was
    // made as a folder, yet the path has no trailing slash.
    CFRelease(url);
    EXPECT_STREQ(fromURL, "/tmp/dir");

    LogCapture log;
    CoreUnixPath kept("/kept");
    // The casts pick the overload, since a bare nullptr would fit both. Each refused source leaves
    // the old path in place and adds one report, hence 3 below.
    EXPECT_FALSE(kept.Construct(static_cast<CFURLRef>(nullptr)));
    EXPECT_FALSE(kept.Construct(static_cast<CFStringRef>(nullptr)));
    EXPECT_FALSE(kept.Construct(CFSTR("")));
    EXPECT_STREQ(kept, "/kept");
    EXPECT_EQ(log.Reports(), 3);
}

TEST(CoreUnixPathTest, SystemCalls)
{
    const std::string root = TessamoTest::MakeTempFolder("paths");
    const std::string lib = root + "/Lib/X";
    std::filesystem::create_directories(lib);
    std::filesystem::create_directories(root + "/Users/u");

    // Both arguments end in a slash, which must be removed: the link is created at Y itself, and
    // its stored target is compared with lib without the slash.
    EXPECT_TRUE(
        CoreUnixPath::MakeSymbolicLinkFromTo((lib + "/").c_str(), (root + "/Users/u/Y/").c_str()));
    EXPECT_EQ(std::filesystem::read_symlink(root + "/Users/u/Y"), lib);
    EXPECT_TRUE(CoreUnixPath::FileExistsRead((root + "/Users/u/Y").c_str()));

    LogCapture log;
    // A missing source returns false quietly, while the attempt below to link over an existing
    // name fails in the system call and is reported.
    EXPECT_FALSE(CoreUnixPath::MakeSymbolicLinkFromTo((root + "/missing").c_str(),
                                                      (root + "/link").c_str()));
    EXPECT_EQ(log.Reports(), 0);
    EXPECT_FALSE(CoreUnixPath::MakeSymbolicLinkFromTo(lib.c_str(), (root + "/Users/u/Y").c_str()));
    EXPECT_TRUE(log.Contains(" code : fOk = (0 == posix_result)"));

    // Deleting the link leaves its target alone, which is why FolderDelete can still remove lib
    // afterwards. A second delete of the same name returns false.
    EXPECT_TRUE(CoreUnixPath::FileDelete((root + "/Users/u/Y").c_str()));
    EXPECT_FALSE(CoreUnixPath::FileExists((root + "/Users/u/Y").c_str()));
    EXPECT_FALSE(CoreUnixPath::FileDelete((root + "/Users/u/Y").c_str()));
    EXPECT_TRUE(CoreUnixPath::FolderDelete(lib.c_str()));

    char saved[1025];
    // The working folder belongs to the whole process, so it is saved here and restored at the end
    // for the tests that follow.
    ASSERT_NE(::getcwd(saved, sizeof(saved)), nullptr);
    EXPECT_TRUE(CoreUnixPath((root + "/Users").c_str()).chdir());
    CoreUnixPath here;
    EXPECT_TRUE(here.getcwd());
    // getcwd returns a path with symbolic links resolved, so the expected folder is made canonical
    // before comparing.
    EXPECT_EQ(std::filesystem::path(here.str()), std::filesystem::canonical(root + "/Users"));
    EXPECT_FALSE(CoreUnixPath().chdir());
    ASSERT_EQ(::chdir(saved), 0);
}

} // namespace
