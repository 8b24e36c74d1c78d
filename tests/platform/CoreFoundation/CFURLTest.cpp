/*
 * Tests how file URLs are built from POSIX paths, extended or shortened by a component, and turned
 * back into paths. One directory URL serves as the base for the file URL and as the expected
 * result once the last component is deleted.
 */
#include "CoreFoundation/CFURL.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The copied path belongs to this function, so it is released once its text is taken; a null path
// has nothing to release.
std::string PathOf(CFURLRef url)
{
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    std::string text = CFStandIn::StringToUTF8(path);
    if (path != nullptr)
        CFRelease(path);
    return text;
}

TEST(CFURLTest, PathsComponentsAndText)
{
    // The doubled slash collapses to one, and the directory flag adds the final slash in the URL
    // text.
    CFURLRef dir =
        CFURLCreateWithFileSystemPath(nullptr, CFSTR("/tmp//a b"), kCFURLPOSIXPathStyle, true);
    ASSERT_NE(dir, nullptr);
    EXPECT_TRUE(CFURLHasDirectoryPath(dir));
    EXPECT_EQ(PathOf(dir), "/tmp/a b");
    EXPECT_EQ(CFStandIn::StringToUTF8(CFURLGetString(dir)), "file:///tmp/a%20b/");

    CFURLRef file = CFURLCreateCopyAppendingPathComponent(nullptr, dir, CFSTR("x.so"), false);
    EXPECT_EQ(PathOf(file), "/tmp/a b/x.so");
    EXPECT_FALSE(CFURLHasDirectoryPath(file));
    UInt8 buffer[64];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(file, true, buffer, sizeof(buffer)));
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "/tmp/a b/x.so");
    // Five bytes cannot hold the 13 characters and terminator.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(file, true, buffer, 5));

    CFStringRef last = CFURLCopyLastPathComponent(file);
    EXPECT_EQ(CFStandIn::StringToUTF8(last), "x.so");
    CFRelease(last);
    CFURLRef up = CFURLCreateCopyDeletingLastPathComponent(nullptr, file);
    EXPECT_TRUE(CFEqual(up, dir));
    CFRelease(up);

    // A component may not climb or add folders.
    EXPECT_EQ(CFURLCreateCopyAppendingPathComponent(nullptr, dir, CFSTR("a/b"), false), nullptr);
    CFRelease(file);
    CFRelease(dir);

    // The root keeps its only slash.
    CFURLRef root = CFURLCreateWithFileSystemPath(nullptr, CFSTR("/"), kCFURLPOSIXPathStyle, false);
    EXPECT_EQ(PathOf(root), "/");
    CFRelease(root);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR(""), kCFURLPOSIXPathStyle, false),
              nullptr);
}

} // namespace
