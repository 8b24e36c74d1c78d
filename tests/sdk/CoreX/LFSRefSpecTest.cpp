// File references made from FSSpecs and turned back into them: existing items, items not made
// yet (latent paths), a missing FSSpec, names an FSSpec cannot hold, and QuickTime data references,
// which this platform does not have.
#include "CoreX/LFSRef.h"

#include "LogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

namespace fs = std::filesystem;
using TessamoTest::LogCapture;

// The FSSpec of `name` inside the folder `folder` (the folder itself for an empty name); the item
// need not exist.
FSSpec SpecIn(const std::string& folder, const std::string& name)
{
    FSRef ref{};
    FSSpec folderSpec{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr), noErr);
    EXPECT_EQ(FSSpecFromFSRef(&ref, &folderSpec), noErr);
    if (name.empty())
        return folderSpec;
    short volume = 0;
    long folderID = 0;
    bool isFolder = false;
    EXPECT_TRUE(bool_FSSpec_GetVolumeFolderID(folderSpec, volume, folderID, &isFolder));
    EXPECT_TRUE(isFolder);
    Str255 pascal{};
    pascal[0] = static_cast<unsigned char>(name.size());
    std::memcpy(pascal + 1, name.data(), name.size());
    FSSpec spec{};
    const OSErr err = FSMakeFSSpec(volume, static_cast<SInt32>(folderID), pascal, &spec);
    EXPECT_TRUE(err == noErr || err == fnfErr) << err;
    return spec;
}

TEST(LFSRefSpecTest, ReferencesFromSpecsAndBack)
{
    const std::string t = fs::canonical(TessamoTest::MakeTempFolder("lfsref-spec")).string();
    std::ofstream(t + "/photo.png") << "png";
    fs::create_directory(t + "/Shots");
    const std::string longName(70, 'n');

    struct Case {
        const char* label;
        std::string specName; // in t; empty: t itself
        const char* extraName;
        int state;
        std::string latent;
        std::string path;
        bool specBack;        // GetFileSpec answers
        std::string specPath; // the path that FSSpec names
    };
    const Case cases[] = {
        {"existing file", "photo.png", nullptr, LFSRef::State_Exists, "", t + "/photo.png", true,
         t + "/photo.png"},
        {"existing folder", "Shots", "", LFSRef::State_Exists, "", t + "/Shots", true,
         t + "/Shots"},
        {"file not made yet", "later.png", nullptr, LFSRef::State_ExistsWithLatentPath, "later.png",
         t + "/later.png", true, t + "/later.png"},
        {"folder plus a new name", "Shots", "new.png", LFSRef::State_ExistsWithLatentPath,
         "new.png", t + "/Shots/new.png", true, t + "/Shots/new.png"},
        {"file plus a name beside it", "photo.png", "other.png", LFSRef::State_ExistsWithLatentPath,
         "other.png", t + "/other.png", true, t + "/other.png"},
        // A reference may hold the name; an FSSpec cannot, and is not given a shorter one.
        {"name too long for a spec", "", longName.c_str(), LFSRef::State_ExistsWithLatentPath,
         longName, t + "/" + longName, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const FSSpec spec = SpecIn(t, c.specName);
        LogCapture log;
        LFSRef ref;
        ASSERT_TRUE(ref.Construct(spec, c.extraName));
        EXPECT_EQ(ref.mState, c.state);
        EXPECT_EQ(ref.mLatentPath, c.latent);
        std::string path;
        EXPECT_TRUE(ref.GetUnixPath(path));
        EXPECT_EQ(path, c.path);

        FSSpec back{};
        back.name[0] = 0xEE; // untouched on failure
        EXPECT_EQ(ref.GetFileSpec(back), c.specBack);
        if (c.specBack) {
            std::string specPath;
            EXPECT_EQ(FSSpecMakePath(&back, specPath), noErr);
            EXPECT_EQ(specPath, c.specPath);
            // And round again: the FSSpec of a latent item gives the same reference.
            const LFSRef again(back);
            EXPECT_EQ(again.mState, c.state);
            EXPECT_EQ(again.mLatentPath, c.latent);
            EXPECT_EQ(log.Reports(), 0) << log.Text();
        } else {
            EXPECT_EQ(back.name[0], 0xEE);
            EXPECT_TRUE(log.Contains("mLatentPath.size() <= 63")) << log.Text();
        }
        // Nothing is made on disk by any of this.
        EXPECT_EQ(fs::exists(path), c.latent.empty());
    }

    // The other spellings agree with Construct.
    const FSSpec later = SpecIn(t, "later.png");
    const LFSRef viaPointer(&later);
    LFSRef viaAssign;
    viaAssign = later;
    LFSRef_data_t record{};
    record = later;
    const LFSRef viaRecord(record);
    for (const LFSRef* ref :
         std::initializer_list<const LFSRef*>{&viaPointer, &viaAssign, &viaRecord}) {
        EXPECT_TRUE(ref->IsState(LFSRef::State_ExistsWithLatentPath));
        EXPECT_EQ(ref->mLatentPath, "later.png");
    }
    const unsigned char pascal[] = "\x07new.png";
    LFSRef viaPascal;
    ASSERT_TRUE(viaPascal.Construct(SpecIn(t, "Shots"), pascal));
    EXPECT_EQ(viaPascal.mLatentPath, "new.png");

    // Once made, the latent FSSpec's item exists and the reference normalises to it.
    std::ofstream(t + "/later.png") << "x";
    LFSRef made(later);
    EXPECT_TRUE(made.IsState(LFSRef::State_Exists));
}

TEST(LFSRefSpecTest, SpecsThatNameNothingAreRefused)
{
    const std::string t = fs::canonical(TessamoTest::MakeTempFolder("lfsref-badspec")).string();
    struct Case {
        const char* label;
        FSSpec spec;
        const char* extraName;
        const char* report;
    };
    FSSpec unknownFolder = SpecIn(t, "x.png");
    unknownFolder.parID = 0x7FFF0000;
    FSSpec otherVolume = SpecIn(t, "x.png");
    otherVolume.vRefNum = 7;
    FSSpec overlong = SpecIn(t, "x.png");
    overlong.name[0] = 200; // more than a Str63 holds
    const std::string tooLong(256, 'z');
    const Case cases[] = {
        {"unknown folder ID", unknownFolder, nullptr, "OSErr:-120"},
        {"no such volume", otherVolume, nullptr, "bool_FSSpec_GetVolumeFolderID"},
        {"length byte past the name", overlong, nullptr, "sizeof(spec.name)"},
        {"extra name over 255 bytes", SpecIn(t, ""), tooLong.c_str(), "length <= 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        LFSRef ref(SpecIn(t, ""));
        EXPECT_FALSE(ref.Construct(c.spec, c.extraName));
        EXPECT_TRUE(ref.IsEmpty());
        EXPECT_TRUE(log.Contains(c.report)) << log.Text();
    }

    LogCapture log;
    const LFSRef fromNull(static_cast<const FSSpec*>(nullptr));
    EXPECT_TRUE(fromNull.IsEmpty());
    EXPECT_TRUE(log.Contains(" code : theFileSpec!=0")) << log.Text();
    FSSpec spec{};
    EXPECT_FALSE(fromNull.GetFileSpec(spec)); // an empty reference has no FSSpec, silently
    EXPECT_EQ(log.Reports(), 1);
}

TEST(LFSRefSpecTest, QuickTimeDataReferencesAreNotAvailable)
{
    const std::string t = fs::canonical(TessamoTest::MakeTempFolder("lfsref-qt")).string();
    std::ofstream(t + "/movie.mov") << "mov";
    const LFSRef existing(SpecIn(t, "movie.mov"));
    const LFSRef latent(SpecIn(t, "new.mov"));
    ASSERT_TRUE(existing.IsState(LFSRef::State_Exists));
    ASSERT_TRUE(latent.IsState(LFSRef::State_ExistsWithLatentPath));
    for (const LFSRef* ref : std::initializer_list<const LFSRef*>{&existing, &latent}) {
        LogCapture log;
        Handle dataRef = reinterpret_cast<Handle>(&log); // any non-null value
        OSType type = FOUR_CHAR_CODE("junk");
        EXPECT_FALSE(ref->GetQuickTimeDataRef(dataRef, type));
        EXPECT_EQ(dataRef, nullptr);
        EXPECT_EQ(type, 0u);
        EXPECT_GE(log.Reports(), 1);
    }
    // An empty reference answers false without a report.
    LogCapture log;
    Handle dataRef = nullptr;
    OSType type = 0;
    EXPECT_FALSE(LFSRef().GetQuickTimeDataRef(dataRef, type));
    EXPECT_EQ(log.Reports(), 0);
}

} // namespace
