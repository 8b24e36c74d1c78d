/*
 * Tests the wrapper around QuickTime image descriptions: size and format fields, row bytes,
 * extensions, handle ownership and debug output. Descriptions come from hand-built records, from a
 * world's pixel map or from a bare type code. Row bytes are either read from a stored 'rowb'
 * extension or worked out for packed 4:2:2 formats, and several tests depend on which of the two
 * applies. A handle passed in by a test is borrowed, so the test disposes of it, while copies and
 * descriptions the wrapper builds are its own.
 */
#include "QClasses/QGWorld.h"
#include "QClasses/QImageDescription.h"
#include "QuickTime/MacMemory.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a bare record with no extensions; fields not set here stay zero. The caller owns the
// handle and must dispose of it.
ImageDescriptionHandle NewDescription(CodecType type, SInt16 width, SInt16 height, SInt32 dataSize)
{
    // 86 bytes is the fixed record. idSize must agree with it, because extensions are placed after
    // the record and idSize grows to include them.
    auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandleClear(86));
    (**desc).idSize = 86;
    (**desc).cType = type;
    (**desc).width = width;
    (**desc).height = height;
    (**desc).dataSize = dataSize;
    return desc;
}

TEST(QImageDescription, RowBytesStoredOrCalculated)
{
    struct Case {
        const char* name;
        CodecType type;
        SInt16 width, height;
        SInt32 dataSize;
        bool found;
        SInt32 rowBytes;
    };
    // With a data size, row bytes are data size / height: 614400 / 480 = 1280, and 128 / 4 = 32
    // for the padded case, where width alone would give 20. Without one they are width * 2, so 8
    // pixels give 16. Formats that are not packed 4:2:2 have no calculated value. A height of zero
    // or less is refused, which also keeps zero from being a divisor.
    const Case cases[] = {
        {"2vuy, no data size", FOUR_CHAR_CODE("2vuy"), 640, 480, 0, true, 1280},
        {"2vuy, data size", FOUR_CHAR_CODE("2vuy"), 640, 480, 614400, true, 1280},
        {"padded yuvs", FOUR_CHAR_CODE("yuvs"), 10, 4, 4 * 32, true, 32},
        {"UYVY", FOUR_CHAR_CODE("UYVY"), 8, 2, 0, true, 16},
        {"YVYU", FOUR_CHAR_CODE("YVYU"), 8, 2, 0, true, 16},
        {"yuvu", FOUR_CHAR_CODE("yuvu"), 8, 2, 0, true, 16},
        {"32-bit", k32ARGBPixelFormat, 640, 480, 0, false, 0},
        {"jpeg", FOUR_CHAR_CODE("jpeg"), 640, 480, 30000, false, 0},
        {"height 0 with a data size", FOUR_CHAR_CODE("2vuy"), 640, 0, 614400, false, 0},
        {"negative height", FOUR_CHAR_CODE("2vuy"), 640, -2, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageDescriptionHandle h = NewDescription(c.type, c.width, c.height, c.dataSize);
        const QImageDescription desc(h);
        // Starts at -1, a value no case expects, so a call that reports success without writing
        // the output is caught.
        SInt32 rowBytes = -1;
        EXPECT_EQ(desc.GetExtension_rowb(rowBytes), c.found);
        if (c.found) {
            EXPECT_EQ(rowBytes, c.rowBytes);
        }
        DisposeHandle(reinterpret_cast<Handle>(h));
    }
}

TEST(QImageDescription, AddRowBytesOnlyWhenMissing)
{
    ImageDescriptionHandle h = NewDescription(k32ARGBPixelFormat, 640, 480, 0);
    QImageDescription desc(h);
    ASSERT_TRUE(desc.AddExtension_rowb(2560));
    SInt32 rowBytes = 0;
    ASSERT_TRUE(desc.GetExtension_rowb(rowBytes));
    EXPECT_EQ(rowBytes, 2560);
    const SInt32 size = (**h).idSize;
    // A second add succeeds but changes nothing: the size stays the same and 2560 remains, not
    // 4000. True therefore means that row bytes are available, not that the given value was
    // stored.
    EXPECT_TRUE(desc.AddExtension_rowb(4000));
    EXPECT_EQ((**h).idSize, size);
    ASSERT_TRUE(desc.GetExtension_rowb(rowBytes));
    EXPECT_EQ(rowBytes, 2560);
    // Stored big-endian after the record.
    const unsigned char* value = reinterpret_cast<unsigned char*>(*h) + 86 + 8;
    EXPECT_EQ(value[2], 0x0A);
    EXPECT_EQ(value[3], 0x00);

    // A packed YUV description already has computed row bytes: nothing is added.
    ImageDescriptionHandle yuv = NewDescription(FOUR_CHAR_CODE("2vuy"), 640, 480, 0);
    QImageDescription yuvDesc(yuv);
    EXPECT_TRUE(yuvDesc.AddExtension_rowb(9999));
    EXPECT_EQ((**yuv).idSize, 86);
    // Both wrappers let go of their borrowed handles before the test disposes of them.
    desc.Destruct();
    yuvDesc.Destruct();
    DisposeHandle(reinterpret_cast<Handle>(h));
    DisposeHandle(reinterpret_cast<Handle>(yuv));
}

TEST(QImageDescription, FromAPixMapCarriesItsRowBytes)
{
    QGWorld world(Point{480, 640}, k32ARGBPixelFormat);
    // Building from a pixel map makes a new handle, so the wrapper owns it and the test has
    // nothing to dispose of.
    QImageDescription desc(world.GetPixMapHandle());
    ASSERT_TRUE(desc.IsConstructed());
    EXPECT_TRUE(desc.IsOwned());
    SInt32 rowBytes = 0;
    // A 32-bit format has no calculated row bytes, so success here means the constructor stored
    // the pixel map's value as an extension.
    ASSERT_TRUE(desc.GetExtension_rowb(rowBytes));
    EXPECT_EQ(rowBytes, GetPixRowBytes(world.GetPixMapHandle()));
    EXPECT_EQ(desc.Dimensions(), (Point{480, 640}));
    EXPECT_EQ(desc.BitDepth(), 32);
    Rect bounds;
    EXPECT_TRUE(desc.GetBounds(bounds));
    EXPECT_EQ(bounds, (Rect{0, 0, 480, 640}));
}

TEST(QImageDescription, OwnershipOfWrappedAndCopiedHandles)
{
    ImageDescriptionHandle foreign = NewDescription(FOUR_CHAR_CODE("2vuy"), 4, 2, 0);
    {
        QImageDescription borrowed(foreign);
        EXPECT_FALSE(borrowed.IsOwned());
        // Copying duplicates the record even when the source only borrows its handle. The copy is
        // owned, and resizing it leaves the source at width 4.
        QImageDescription copy(borrowed);
        EXPECT_TRUE(copy.IsOwned());
        EXPECT_NE(copy.GetImageDescriptionHandle(), foreign);
        // This overload takes width before height, whereas Point holds height first, so (8, 6) is
        // read back as Point{6, 8}.
        ASSERT_TRUE(copy.SetWidthHeight(8, 6));
        EXPECT_EQ(borrowed.Width(), 4);
        QImageDescription assigned;
        assigned = copy;
        EXPECT_EQ(assigned.Dimensions(), (Point{6, 8}));
    }
    // The wrapper left the foreign handle alone (the sanitizer would flag a use after free).
    EXPECT_EQ((**foreign).width, 4);
    DisposeHandle(reinterpret_cast<Handle>(foreign));

    // A type code alone is enough to create an owned description, with no pixel map or existing
    // handle.
    QImageDescription effect(FOUR_CHAR_CODE("blur"));
    EXPECT_EQ(effect.GetPixelFormat(), FOUR_CHAR_CODE("blur"));
    EXPECT_TRUE(effect.IsOwned());
}

TEST(QImageDescription, TypedExtensionsAndTheirSizes)
{
    QImageDescription desc(FOUR_CHAR_CODE("blur"));
    const unsigned char fiel[2] = {2, 9};
    const unsigned char pasp[8] = {0, 0, 0, 10, 0, 0, 0, 11};
    ASSERT_EQ(desc.AddImageDescriptionExtension(fiel, 2, FOUR_CHAR_CODE("fiel")), noErr);
    ASSERT_EQ(desc.AddImageDescriptionExtension(pasp, 8, FOUR_CHAR_CODE("pasp")), noErr);
    // The integer helpers are checked by round trip: the value read back equals the value added,
    // including a negative one. The raw byte arrays above are stored exactly as given.
    ASSERT_EQ(desc.AddImageDescriptionExtension_U32(0x01020304u, FOUR_CHAR_CODE("cspc")), noErr);
    ASSERT_EQ(desc.AddImageDescriptionExtension_S32(-2, FOUR_CHAR_CODE("gama")), noErr);

    FieldInfoImageDescriptionExtension2 field{};
    ASSERT_TRUE(desc.GetExtension(field));
    EXPECT_EQ(field.fields, 2);
    EXPECT_EQ(field.detail, 9);
    PixelAspectRatioImageDescriptionExtension aspect{};
    ASSERT_TRUE(desc.GetExtension(aspect));
    EXPECT_EQ(std::memcmp(&aspect, pasp, 8), 0); // as stored, not swapped
    UInt32 colorSpace = 0;
    ASSERT_TRUE(desc.GetExtension_cspc(colorSpace));
    EXPECT_EQ(colorSpace, 0x01020304u);
    SInt32 value = 0;
    // The last argument picks which extension of this type to read, counting from 1.
    ASSERT_EQ(desc.GetImageDescriptionExtension_S32(value, FOUR_CHAR_CODE("gama"), 1), noErr);
    EXPECT_EQ(value, -2);

    SInt32 type = 0;
    std::vector<SInt32> types;
    // The walk ends when either call returns false. It yields the four types added so far,
    // starting with the first one added.
    for (bool more = desc.GetFirstExtensionType(type); more; more = desc.GetNextExtensionType(type))
        types.push_back(type);
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0], static_cast<SInt32>(FOUR_CHAR_CODE("fiel")));

    // A stored size other than the structure's is reported and leaves the output zeroed.
    LogCapture log;
    ASSERT_EQ(desc.AddImageDescriptionExtension(pasp, 8, FOUR_CHAR_CODE("nclc")), noErr);
    NCLCColorInfoImageDescriptionExtension nclc;
    // Fills the structure with a non-zero pattern so that the zeroing can be seen.
    std::memset(&nclc, 0xAB, sizeof nclc);
    // The call still returns true because an extension of this type exists. The result alone does
    // not show that the data fitted; here only the log and the zeroed fields do.
    EXPECT_TRUE(desc.GetExtension(nclc));
    EXPECT_EQ(nclc.colorParamType, 0u);
    EXPECT_NE(log.Text().find("in_data_size"), std::string::npos);

    CleanApertureImageDescriptionExtension clap{};
    EXPECT_FALSE(desc.GetExtension(clap)); // missing: not found, and not reported
    // A type of zero is rejected with paramErr, so nothing is added.
    EXPECT_EQ(desc.AddImageDescriptionExtension(pasp, 8, 0), paramErr);
    EXPECT_EQ(log.Text().find("clap"), std::string::npos);
}

TEST(QImageDescription, EmptyDescriptionAnswersZero)
{
    // An empty description gives zero, false or paramErr instead of throwing, so callers have to
    // test these results.
    LogCapture log;
    QImageDescription empty;
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.GetPixelFormat(), 0u);
    EXPECT_EQ(empty.DataSize(), 0);
    EXPECT_FALSE(empty.SetWidthHeight(Point{1, 1}));
    SInt32 type = 0;
    EXPECT_FALSE(empty.GetFirstExtensionType(type));
    Handle out = nullptr;
    EXPECT_EQ(empty.GetImageDescriptionExtension(out, FOUR_CHAR_CODE("rowb"), 1), paramErr);
    // Constructing from a null handle fails and logs the assignment that produced the null.
    EXPECT_FALSE(empty.Construct(nullptr, true));
    EXPECT_NE(log.Text().find(" code : mHandle = hImageDescription"), std::string::npos);
}

TEST(QImageDescription, DebugPrintWritesTheFields)
{
    // Packed 4:2:2 uses 2 bytes per pixel, so the expected data size is 64 * 2 * 48 = 6144.
    QGWorld world(Point{48, 64}, k2vuyPixelFormat);
    QImageDescription desc(world.GetPixMapHandle());
    ASSERT_EQ(desc.AddImageDescriptionExtension_U32(1, FOUR_CHAR_CODE("cspc")), noErr);
    LogCapture log;
    desc.CoreDebugPrint("camera", 1);
    const std::string text = log.Text();
    // The first string stops at the bracket, so what is printed after it is left unchecked. The
    // extension added above is listed at index 00, as hexadecimal and as characters.
    for (const char* line : {"QImageDescription: camera (", "ImageDescription.depth = 24\n",
                             "ImageDescription.(width,height) = (64,48)\n",
                             "ImageDescription.cType (pixelFormat)= 0x32767579 '2vuy'\n",
                             "ImageDescription.dataSize=6144\n", "ImageDescription.clutID=-1\n",
                             "ImageDescription.extension[00]=0x63737063 'cspc'\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // No name was set, and the printer leaves that line out instead of writing an empty one.
    EXPECT_EQ(text.find("ImageDescription.name"), std::string::npos);
    // Packed 4:2:2 row bytes follow from the data size, so no 'rowb' was added.
    EXPECT_EQ(text.find("'rowb'"), std::string::npos);
}

} // namespace
