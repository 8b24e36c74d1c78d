// The FSSpec forms beside the FSRef ones: a C string of an FSSpec's name, an alias's target as a
// FSSpec, and the data fork of a file named by an FSSpec, opened and created.
#include "CoreX/CoreCString.h"
#include "CoreX/LAliasRef.h"
#include "CoreX/LFileFork.h"

#include "LogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// The path is turned into an FSRef first and into an FSSpec from that, and the first step needs an
// existing file. A failed step marks the test as failed but still returns the spec, zero-filled at
// the start.
FSSpec SpecOf(const std::string& path)
{
    FSRef ref{};
    FSSpec spec{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    EXPECT_EQ(FSSpecFromFSRef(&ref, &spec), noErr);
    return spec;
}

// The name is a Pascal string: byte 0 holds the length and the characters follow without a
// terminator, so the length has to be passed on.
std::string NameOf(const FSSpec& spec)
{
    return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

TEST(FSSpecForms, CStringOfTheSpecsName)
{
    FSSpec spec{};
    // The length byte must agree with the 9 characters copied behind it.
    spec.name[0] = 9;
    std::memcpy(spec.name + 1, "photo.png", 9);
    EXPECT_STREQ(CoreCString(spec, 0).c_str(), "photo.png");
    EXPECT_STREQ(CoreCString(&spec, 40).c_str(), "photo.png");
    EXPECT_STREQ(CoreCString(static_cast<const FSSpec*>(nullptr), 0).c_str(), "");
}

TEST(FSSpecForms, AliasTargetAsASpecAndDataForksBySpec)
{
    const std::string folder = TessamoTest::MakeTempFolder("fsspec");
    const std::string path = folder + "/target.txt";
    std::ofstream(path) << "abc";

    FSRef target{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &target, nullptr), noErr);
    LAliasRef alias;
    ASSERT_TRUE(alias.Construct(target, nullptr));
    FSSpec resolved{};
    ASSERT_TRUE(alias.GetFileSpec(resolved));
    EXPECT_EQ(NameOf(resolved), "target.txt");
    // The same question through a base-class reference has to give the same target.
    LAliasBase& base = alias;
    FSSpec viaBase{};
    EXPECT_TRUE(base.GetFileSpec(viaBase));
    EXPECT_EQ(NameOf(viaBase), "target.txt");

    const FSSpec spec = SpecOf(path);
    {
        LFileFork fork;
        ASSERT_TRUE(fork.OpenData(&spec, fsRdPerm));
        char bytes[8] = {};
        ByteCount actual = 0;
        // Asks for 8 bytes of a 3-byte file. Reaching the end early still counts as success, and
        // the count returned says how much of the buffer is valid.
        EXPECT_TRUE(fork.Read(bytes, sizeof bytes, fsFromStart, 0, &actual));
        EXPECT_EQ(std::string(bytes, actual), "abc");
    }
    {
        LFileFork fork;
        EXPECT_TRUE(fork.CreateData(&spec)); // an existing data fork is fine
    }
    {
        TessamoTest::LogCapture log;
        LFileFork fork;
        EXPECT_FALSE(fork.OpenData(static_cast<const FSSpec*>(nullptr), fsRdPerm));
        EXPECT_FALSE(fork.CreateData(static_cast<const FSSpec*>(nullptr)));
        // Changes only the name in a valid spec, so the folder still exists and just the file is
        // missing.
        FSSpec missing = spec;
        missing.name[0] = 7;
        std::memcpy(missing.name + 1, "missing", 7);
        EXPECT_FALSE(fork.OpenData(&missing, fsRdPerm));
        EXPECT_NE(log.Text().find("VERIFY"), std::string::npos);
    }
}

} // namespace
