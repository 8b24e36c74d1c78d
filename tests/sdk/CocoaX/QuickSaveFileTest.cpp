// Quick save: numbered names and their reuse, the type a name format picks, the bytes of each
// encoder, Finder type and creator, and the failures that must leave every file as it was (a
// missing folder, a name taken after the search, a write that runs out of room).
#include "CocoaX/NSBitmapImageRep_QuickSaveFile.h"
#include "QuickTime/PixelARGB.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/xattr.h>

namespace {

namespace fs = std::filesystem;
using PixelARGB::Make;

// A premultiplied, alpha-first 32-bit bitmap (the composition's layout) holding a pattern that
// no encoder can squeeze much: every pixel differs from its neighbours.
std::shared_ptr<NSBitmapImageRep> MakeComposition(int width, int height, std::uint32_t alpha = 255)
{
    auto rep = std::make_shared<NSBitmapImageRep>();
    // No planes are passed, so the rep allocates its own memory. The two zeros at the end leave
    // the row length and pixel size for it to work out.
    if (!rep->initWithBitmapDataPlanes(nullptr, width, height, 8, 4, true, false,
                                       NSDeviceRGBColorSpace, NSAlphaFirstBitmapFormat, 0, 0))
        return nullptr;
    // The fixed seed gives the same picture on every run. The unsigned arithmetic below wraps
    // modulo 2^32, which is well defined.
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        // Rows are reached through bytesPerRow because a row may be longer than width * 4 bytes.
        unsigned char* row = rep->bitmapData() + y * rep->bytesPerRow();
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Premultiplies by the coverage: a channel of 200 at alpha 128 is stored as 200 * 128
            // / 255 = 100, and at alpha 255 it stays 200. The lowest byte of the seed is not used,
            // since the low bits of such a generator repeat soonest.
            const std::uint32_t r = ((seed >> 24) * alpha) / 255;
            const std::uint32_t g = (((seed >> 16) & 0xFF) * alpha) / 255;
            const std::uint32_t b = (((seed >> 8) & 0xFF) * alpha) / 255;
            PixelARGB::StoreAt(row, x, Make(alpha, r, g, b));
        }
    }
    return rep;
}

// A file that cannot be opened gives an empty string, which KindOf then reports as Other, so a
// missing file fails the kind checks too.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

enum class Kind { JPEG, PNG, TIFF, Other };

// Judges by the leading bytes and never by the file name, so a wrong encoder behind a right
// extension is noticed. rfind with position 0 is a starts-with test.
Kind KindOf(const std::string& bytes)
{
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0)
        return Kind::JPEG;
    if (bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0)
        return Kind::PNG;
    // The length is given because both signatures contain a zero byte; as a plain C string "MM\0*"
    // would end after "MM". The two forms are the little-endian and big-endian headers.
    if (bytes.rfind(std::string("II*\0", 4), 0) == 0 ||
        bytes.rfind(std::string("MM\0*", 4), 0) == 0)
        return Kind::TIFF;
    return Kind::Other;
}

// Lists subfolders and hidden files as well, so a stray leftover shows up in the comparisons. The
// set makes the result independent of the directory's order.
std::set<std::string> FileNames(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The four-character code in a Finder xattr; 0 when the file system keeps none.
std::uint32_t FinderCode(const fs::path& path, const char* attribute)
{
    unsigned char value[4] = {0, 0, 0, 0};
    // Anything but exactly four bytes counts as no code: getxattr answers -1 for a missing
    // attribute and also for one longer than the buffer.
    if (::getxattr(path.c_str(), attribute, value, sizeof(value)) != 4)
        return 0;
    // The first byte is the highest, so the bytes P, N, G, f give 0x504E4766. Widening before the
    // shift keeps a byte of 0x80 or more from overflowing a signed int.
    return std::uint32_t(value[0]) << 24 | std::uint32_t(value[1]) << 16 |
           std::uint32_t(value[2]) << 8 | value[3];
}

// Tries a real attribute, since support depends on the file system under the folder. The probe is
// removed before returning so that later listings do not include it.
bool FolderKeepsXattrs(const fs::path& folder)
{
    const fs::path probe = folder / ".xattr-probe";
    WriteBytes(probe, "x");
    const bool keeps = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    return keeps;
}

class QuickSaveFile : public ::testing::Test {
protected:
    // The quick-save settings are shared by the whole process, so each test sets folder, type and
    // creator anew instead of relying on what an earlier test left.
    void SetUp() override
    {
        mFolder = TessamoTest::MakeTempFolder("quicksave");
        ASSERT_TRUE(setQuickSaveFolderUnixPathUTF8(mFolder.c_str()));
        setQuikSaveImageType(QuikSaveImageType_PNG);
        setQuikCreatorPreviewApp();
        mRep = MakeComposition(32, 24);
        ASSERT_NE(mRep, nullptr);
    }
    void TearDown() override
    {
        // A hook left installed would go on acting on the saves of later tests.
        QuickSaveFileTesting::SetBeforeCreateHook(nullptr);
        setQuikSaveImageType(QuikSaveImageType_JPEG);
    }

    fs::path mFolder;
    std::shared_ptr<NSBitmapImageRep> mRep;
};

TEST_F(QuickSaveFile, NumbersCountUpAndAGapIsReused)
{
    // The setter stores the resolved path, so the comparison needs the canonical form in case the
    // temporary folder is reached through a symbolic link.
    EXPECT_EQ(fs::path(quickSaveFolderUnixPath()), fs::canonical(mFolder));
    // Asking for the next name reserves nothing: the first save below still gets 0000.
    EXPECT_EQ(nextNumberedFileNameString(mRep.get(), "Tessamo %04d", QuikSaveImageType_PNG),
              QString::fromStdString((fs::canonical(mFolder) / "Tessamo 0000.png").string()));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(saveToNextNumberedFileName(mRep.get(), "Tessamo %04d"));
    EXPECT_EQ(FileNames(mFolder),
              (std::set<std::string>{"Tessamo 0000.png", "Tessamo 0001.png", "Tessamo 0002.png",
                                     "Tessamo 0003.png", "Tessamo 0004.png"}));
    // With 0002 gone the next save fills the gap. The one after it has to pass 0003 and 0004,
    // which still exist, and lands on 0005.
    fs::remove(mFolder / "Tessamo 0002.png");
    ASSERT_TRUE(saveToNextNumberedFileName(mRep.get(), "Tessamo %04d"));
    ASSERT_TRUE(fs::exists(mFolder / "Tessamo 0002.png"));
    ASSERT_TRUE(saveToNextNumberedFileName(mRep.get(), "Tessamo %04d"));
    EXPECT_TRUE(fs::exists(mFolder / "Tessamo 0005.png"));

    // The PNG holds the picture exactly, and carries the Finder type and creator.
    const std::string bytes = ReadBytes(mFolder / "Tessamo 0000.png");
    ASSERT_EQ(KindOf(bytes), Kind::PNG);
    auto decoded = NSBitmapImageRep::imageRepWithData(NSData(bytes.data(), bytes.size()));
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->pixelsWide(), 32);
    ASSERT_EQ(decoded->pixelsHigh(), 24);
    // Nine points, corners included, are compared. Each side uses its own bytesPerRow, since the
    // decoded bitmap may pad its rows differently.
    for (int y : {0, 11, 23})
        for (int x : {0, 17, 31})
            EXPECT_EQ(PixelARGB::LoadAt(decoded->bitmapData() + y * decoded->bytesPerRow(), x),
                      PixelARGB::LoadAt(mRep->bitmapData() + y * mRep->bytesPerRow(), x))
                << x << "," << y;
    if (FolderKeepsXattrs(mFolder)) {
        EXPECT_EQ(FinderCode(mFolder / "Tessamo 0000.png", "user.mac.type"),
                  FOUR_CHAR_CODE("PNGf"));
        EXPECT_EQ(FinderCode(mFolder / "Tessamo 0000.png", "user.mac.creator"),
                  FOUR_CHAR_CODE("prvw"));
        setQuikCreatorPhotoshopApp();
        // The format's .jpg wins over the PNG default from SetUp, so this one save checks that the
        // type code follows the file and the creator follows the setting.
        ASSERT_TRUE(saveToNextNumberedFileName(mRep.get(), "Other %04d.jpg"));
        EXPECT_EQ(FinderCode(mFolder / "Other 0000.jpg", "user.mac.type"), FOUR_CHAR_CODE("JPEG"));
        EXPECT_EQ(FinderCode(mFolder / "Other 0000.jpg", "user.mac.creator"),
                  FOUR_CHAR_CODE("8BIM"));
    }
}

TEST_F(QuickSaveFile, TheNameFormatPicksTypeAndExtensionOnce)
{
    struct Case {
        const char* format;
        // Counts only when the format names no type. Where the format does name one, the default
        // here is a different type, so the result shows which of the two was used. The last row's
        // 7 is no known type and ends as JPEG.
        int defaultType;
        const char* file;
        Kind kind;
    };
    const Case cases[] = {
        {"New Picture %04d.jpg", QuikSaveImageType_PNG, "New Picture 0000.jpg", Kind::JPEG},
        {"Shot %04d.png", QuikSaveImageType_JPEG, "Shot 0000.png", Kind::PNG},
        {"Shot %04d.tiff", QuikSaveImageType_PNG, "Shot 0000.tiff", Kind::TIFF},
        {"Shot %04d.tif", QuikSaveImageType_JPEG, "Shot 0000.tif", Kind::TIFF},
        // Detection is case-sensitive: capitals name no type, and the extension is added.
        {"Shot %04d.JPG", QuikSaveImageType_PNG, "Shot 0000.JPG.png", Kind::PNG},
        // A type named in the middle of the format is detected; the extension still follows.
        {"a.jpg %04d", QuikSaveImageType_TIFF, "a.jpg 0000.jpg", Kind::JPEG},
        {"Snap %04d", QuikSaveImageType_TIFF, "Snap 0000.tiff", Kind::TIFF},
        {"Snap %04d", 7, "Snap 0000.jpg", Kind::JPEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A new folder for each case keeps the number at 0000 and lets the listing be compared
        // with exactly one name.
        const fs::path folder = TessamoTest::MakeTempFolder("formats");
        ASSERT_TRUE(setQuickSaveFolderUnixPathUTF8(folder.c_str()));
        setQuikSaveImageType(c.defaultType);
        ASSERT_TRUE(saveToNextNumberedFileName(mRep.get(), c.format));
        EXPECT_EQ(FileNames(folder), std::set<std::string>{c.file});
        EXPECT_EQ(KindOf(ReadBytes(folder / c.file)), c.kind);
    }
}

TEST_F(QuickSaveFile, JPEGFlattensTransparencyOntoBlack)
{
    // Half-covered pixels keep their (premultiplied) colour; uncovered ones turn black.
    auto rep = std::make_shared<NSBitmapImageRep>();
    ASSERT_TRUE(rep->initWithBitmapDataPlanes(
        nullptr, 16, 16, 8, 4, true, false, NSDeviceRGBColorSpace, NSAlphaFirstBitmapFormat, 0, 0));
    // The left eight columns are uncovered and the right eight are half-covered green, stored
    // premultiplied as 128. Over black that stays 128; dividing by the alpha first would give
    // about 255 instead.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            PixelARGB::StoreAt(rep->bitmapData() + y * rep->bytesPerRow(), x,
                               x < 8 ? Make(0, 0, 0, 0) : Make(128, 0, 128, 0));
    const fs::path path = mFolder / "flat.jpg";
    // Full quality keeps the compression error within the tolerances below.
    ASSERT_TRUE(saveAsJPEG(rep.get(), QString::fromStdString(path.string()), 1.0f));
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(KindOf(bytes), Kind::JPEG);
    auto decoded = NSBitmapImageRep::imageRepWithData(NSData(bytes.data(), bytes.size()));
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->samplesPerPixel(), 3);
    // The decoded picture has three samples per pixel, so column x starts at x * 3. Columns 2 and
    // 13 lie away from the colour step at column 8, where JPEG may smear the edge.
    const unsigned char* row = decoded->bitmapData() + 8 * decoded->bytesPerRow();
    EXPECT_LE(row[2 * 3 + 0] + row[2 * 3 + 1] + row[2 * 3 + 2], 6); // black, JPEG tolerance
    EXPECT_NEAR(row[13 * 3 + 1], 128, 6);
    EXPECT_LE(row[13 * 3 + 0], 6);
}

TEST_F(QuickSaveFile, AMissingFolderWritesNothing)
{
    LogCapture log;
    const fs::path missing = mFolder / "gone";
    EXPECT_FALSE(setQuickSaveFolderUnixPathUTF8(missing.c_str()));
    EXPECT_FALSE(setQuickSaveFolderUnixPath(QString()));
    EXPECT_NE(log.Text().find(" code : utf8_unix_path"), std::string::npos);
    // With no folder set, quick save falls back on the Pictures folder, which this HOME lacks.
    ASSERT_FALSE(fs::exists(fs::path(std::getenv("HOME")) / "Pictures"));
    EXPECT_FALSE(saveToNextNumberedFileName(mRep.get(), "Tessamo %04d"));
    EXPECT_STREQ(quickSaveFolderUnixPath(), "");
    EXPECT_FALSE(fs::exists(missing));

    // A folder that vanishes after it was set is not made again.
    const fs::path vanishing = mFolder / "vanishing";
    // The folder has to exist while it is being set, or the setter would refuse it and the save
    // would not be what meets the missing folder.
    fs::create_directory(vanishing);
    ASSERT_TRUE(setQuickSaveFolderUnixPathUTF8(vanishing.c_str()));
    fs::remove(vanishing);
    EXPECT_FALSE(saveToNextNumberedFileName(mRep.get(), "Tessamo %04d"));
    EXPECT_FALSE(fs::exists(vanishing));
    EXPECT_TRUE(FileNames(mFolder).empty());
    EXPECT_NE(log.Text().find(" code : fOk=sNumberedFilename.Construct(sDefaultLocation)"),
              std::string::npos);
}

TEST_F(QuickSaveFile, ANameTakenAfterTheSearchIsLeftAlone)
{
    // Static because the hook lambda captures nothing and could not reach an ordinary local. It is
    // reset below in case the test runs more than once in a process.
    static int calls;
    calls = 0;
    // Another program takes each of the first two names between the search and the write.
    QuickSaveFileTesting::SetBeforeCreateHook([](const char* path) {
        // Calls 0 and 1 occupy Tessamo 0000 and 0001 just before they are created, so the save has
        // to search again each time. Call 2 leaves 0002 free, which makes three calls in all.
        if (calls++ < 2)
            WriteBytes(path, "someone else's picture");
    });
    ASSERT_TRUE(saveToNextNumberedFileName(mRep.get(), "Tessamo %04d"));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ReadBytes(mFolder / "Tessamo 0000.png"), "someone else's picture");
    EXPECT_EQ(ReadBytes(mFolder / "Tessamo 0001.png"), "someone else's picture");
    EXPECT_EQ(KindOf(ReadBytes(mFolder / "Tessamo 0002.png")), Kind::PNG);

    // A save to a named path never replaces what is there.
    LogCapture log;
    const QString taken = QString::fromStdString((mFolder / "Tessamo 0000.png").string());
    // The hook is still installed but has passed its second call, so it writes nothing here. Each
    // encoder has to refuse the existing file by itself.
    for (int type : {QuikSaveImageType_JPEG, QuikSaveImageType_PNG, QuikSaveImageType_TIFF})
        EXPECT_FALSE(saveToPictureFileName(mRep.get(), taken, type));
    EXPECT_EQ(ReadBytes(mFolder / "Tessamo 0000.png"), "someone else's picture");
    EXPECT_NE(log.Text().find(" code : result=[saveImageRep saveAsPNG:inFilePathName]"),
              std::string::npos);
}

TEST_F(QuickSaveFile, AWriteThatRunsOutOfRoomLeavesNoPartialFile)
{
    // A file-size limit fails the write part-way, as a full disk does.
    auto big = MakeComposition(256, 256);
    ASSERT_NE(big, nullptr);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. Once it is ignored, the write fails with an
    // error that the save can handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be put back
    // without privileges. The 256 x 256 picture holds 262144 bytes of noise, far more than 8192
    // even when compressed.
    small.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The answers are kept and checked after the limit is lifted, so that the test's own output is
    // not cut off and no early exit leaves the limit in force.
    const bool numbered = saveToNextNumberedFileName(big.get(), "Tessamo %04d");
    const bool named =
        saveAsTIFF(big.get(), QString::fromStdString((mFolder / "named.tiff").string()));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(numbered);
    EXPECT_FALSE(named);
    EXPECT_TRUE(FileNames(mFolder).empty());
    // With room again the same save succeeds.
    EXPECT_TRUE(saveToNextNumberedFileName(big.get(), "Tessamo %04d"));
    // The number 0000 is free again because the failed attempt left nothing behind.
    EXPECT_TRUE(fs::exists(mFolder / "Tessamo 0000.png"));
}

TEST_F(QuickSaveFile, SettingsAndNilReceivers)
{
    LogCapture log;
    setQuikCreatorCode(FOUR_CHAR_CODE("abcd"));
    EXPECT_EQ(defaultQuikCreatorCode(), FOUR_CHAR_CODE("abcd"));
    setQuikCreatorQuickTimeApp();
    EXPECT_EQ(defaultQuikCreatorCode(), FOUR_CHAR_CODE("TVOD"));
    setQuikCreatoriPhotoApp();
    EXPECT_EQ(defaultQuikCreatorCode(), FOUR_CHAR_CODE("iPho"));
    // Changing the creator three times has not touched the image type that SetUp chose.
    EXPECT_EQ(defaultQuikSaveImageType(), QuikSaveImageType_PNG);
    EXPECT_FALSE(setGrabFolderSubDirectory(QStringLiteral("sub")));
    EXPECT_FALSE(saveToNextNumberedFileName(nullptr, "Tessamo %04d"));
    EXPECT_FALSE(saveAsPNG(mRep.get(), QString()));
    EXPECT_TRUE(nextNumberedFileNameString(nullptr, "x %04d", 1).isNull());
    // Setting the codes of a file that does not exist fails and must not create it; the empty
    // listing below confirms that for this call and for the refused saves.
    EXPECT_FALSE(SetFileTypeCreatorCode((mFolder / "none").c_str(), QuikSaveImageType_PNG));
    EXPECT_TRUE(FileNames(mFolder).empty());
    EXPECT_TRUE(import_NSBitmapImageRep_QuickSaveFile());
}

} // namespace
