// Image Compression Manager stand-in: image descriptions with extension atoms, matrices, and
// decompression sequences into graphics worlds.
//
// An ImageDescription handle holds the 86-byte record followed by its extensions, each an atom of
// a big-endian 32-bit size (header included), a big-endian type and the data as stored; idSize
// counts the record and every atom. Decompression takes '2vuy', 'yuvs', 'jpeg', 'dmb1' (camera
// MJPEG, Huffman tables optional), k32ARGBPixelFormat and k24RGBPixelFormat (also as 'raw ' with
// depth 32 or 24), and draws into a 32-bit or 24-bit world, scaled by the sequence's matrix.
// Main thread only.
#pragma once

#include "CoreFoundation/MacTypes.h"
#include "QuickTime/QuickDraw.h"

#include <cstdint>

using CodecType = OSType;
using CodecQ = UInt32;
using CodecFlags = UInt16;
using ImageSequence = SInt32;

struct ComponentRecord;
using Component = ComponentRecord*;
using CodecComponent = Component;
using DecompressorComponent = Component;

enum : CodecQ {
    codecMinQuality = 0x000,
    codecLowQuality = 0x100,
    codecNormalQuality = 0x200,
    codecHighQuality = 0x300,
    codecMaxQuality = 0x3FF,
    codecLosslessQuality = 0x400,
};

// Codec selectors passed as a DecompressorComponent; every one picks the built-in decoders.
inline DecompressorComponent CodecSelector(std::intptr_t selector)
{
    return reinterpret_cast<DecompressorComponent>(selector);
}
inline const DecompressorComponent anyCodec = nullptr;
inline const DecompressorComponent bestSpeedCodec = CodecSelector(-1);
inline const DecompressorComponent bestFidelityCodec = CodecSelector(-2);
inline const DecompressorComponent bestCompressionCodec = CodecSelector(-3);

enum : OSErr {
    codecErr = -8960,
    noCodecErr = -8961,
    codecUnimpErr = -8962,
    codecSizeErr = -8963,
    codecBadDataErr = -8969,
    codecExtensionNotFoundErr = -8971,
};

enum : CodecType {
    kRawCodecType = FOUR_CHAR_CODE("raw "),
    kJPEGCodecType = FOUR_CHAR_CODE("jpeg"),
    kMotionJPEGBCodecType = FOUR_CHAR_CODE("mjpb"),
    kMotionJPEGACodecType = FOUR_CHAR_CODE("mjpa"),
    kDVCameraMJPEGCodecType = FOUR_CHAR_CODE("dmb1"),
};

#pragma pack(push, 2)
struct ImageDescription {
    SInt32 idSize; // bytes of the record and its extensions
    CodecType cType;
    SInt32 resvd1;
    SInt16 resvd2;
    SInt16 dataRefIndex;
    SInt16 version;
    SInt16 revisionLevel;
    SInt32 vendor;
    CodecQ temporalQuality;
    CodecQ spatialQuality;
    SInt16 width;
    SInt16 height;
    Fixed hRes;
    Fixed vRes;
    SInt32 dataSize;
    SInt16 frameCount;
    Str31 name;   // Pascal string
    SInt16 depth; // 24 or 32 for colour, 40 for 8-bit grey
    SInt16 clutID;
};
#pragma pack(pop)
static_assert(sizeof(ImageDescription) == 86);

// Extension records, stored in their atoms as bytes (big-endian on disk and in the atom).
struct FieldInfoImageDescriptionExtension2 {
    UInt8 fields;
    UInt8 detail;
};
struct CleanApertureImageDescriptionExtension {
    UInt32 cleanApertureWidthN;
    UInt32 cleanApertureWidthD;
    UInt32 cleanApertureHeightN;
    UInt32 cleanApertureHeightD;
    SInt32 horizOffN;
    UInt32 horizOffD;
    SInt32 vertOffN;
    UInt32 vertOffD;
};
struct PixelAspectRatioImageDescriptionExtension {
    UInt32 hSpacing;
    UInt32 vSpacing;
};
#pragma pack(push, 2)
struct NCLCColorInfoImageDescriptionExtension {
    OSType colorParamType;
    UInt16 primaries;
    UInt16 transferFunction;
    UInt16 matrix;
};
#pragma pack(pop)
static_assert(sizeof(FieldInfoImageDescriptionExtension2) == 2);
static_assert(sizeof(CleanApertureImageDescriptionExtension) == 32);
static_assert(sizeof(PixelAspectRatioImageDescriptionExtension) == 8);
static_assert(sizeof(NCLCColorInfoImageDescriptionExtension) == 10);

using ImageDescriptionPtr = ImageDescription*;
using ImageDescriptionHandle = ImageDescription**;

// A new description of the PixMap's pixels: cType and depth from its format (depth 40 for 8-bit
// grey, 24 for the 4:2:2 formats), its size, dataSize = row bytes × height, no extensions.
[[nodiscard]] OSErr MakeImageDescriptionForPixMap(PixMapHandle pixmap, ImageDescriptionHandle* idh);
// A new description whose cType is the effect's type, with no size and depth 24.
[[nodiscard]] OSErr MakeImageDescriptionForEffect(OSType effectType, ImageDescriptionHandle* idh);

// Appends a copy of `extension`'s bytes as an atom of `idType`. paramErr for a null argument or
// type 0.
[[nodiscard]] OSErr AddImageDescriptionExtension(ImageDescriptionHandle desc, Handle extension,
                                                 SInt32 idType);
// A new handle with a copy of the `index`-th (from 1) extension of `idType`;
// codecExtensionNotFoundErr when there is none. A damaged atom ends the walk.
[[nodiscard]] OSErr GetImageDescriptionExtension(ImageDescriptionHandle desc, Handle* extension,
                                                 SInt32 idType, SInt32 index);
// Given 0, the first extension type; given a type, the next different type stored after its
// first atom; 0 when there is none.
[[nodiscard]] OSErr GetNextImageDescriptionExtensionType(ImageDescriptionHandle desc,
                                                         SInt32* idType);

struct MatrixRecord {
    Fixed matrix[3][3]; // [0][0] x scale, [1][1] y scale, [2][0] x shift, [2][1] y shift
};
using MatrixRecordPtr = MatrixRecord*;

void SetIdentityMatrix(MatrixRecord* m);
// The matrix that maps `srcRect` onto `dstRect` (scale, then shift).
void RectMatrix(MatrixRecord* m, const Rect* srcRect, const Rect* dstRect);

struct ICMCompletionProcRecord;
using ICMCompletionProcRecordPtr = ICMCompletionProcRecord*;

// Starts a sequence that draws frames described by `desc` into `port`, the source bounds mapped by
// `matrix` (identity when null). Supported: no source rectangle (or the whole source), mode
// srcCopy, no mask, a matrix of scale and shift whose image lies inside the port's bounds, a
// 32-bit or 24-bit port. paramErr for other arguments, noCodecErr for an unknown cType, cDepthErr
// for another port format. The description is copied; the port must outlive the sequence or be
// disposed first (the sequence then refuses frames).
[[nodiscard]] OSErr DecompressSequenceBegin(ImageSequence* seqID, ImageDescriptionHandle desc,
                                            CGrafPtr port, GDHandle gdh, const Rect* srcRect,
                                            MatrixRecordPtr matrix, SInt16 mode, RgnHandle mask,
                                            CodecFlags flags, CodecQ accuracy,
                                            DecompressorComponent codec);
// Decodes one frame of `dataSize` bytes into the port. Raw and packed YUV frames need row bytes
// ('rowb', else dataSize / height when that covers a row, else the packed row) × height bytes; a
// shorter frame, or compressed data that does not decode, answers codecBadDataErr and leaves the
// port untouched. Nothing past `dataSize` is read. After a sequence's first frame no frame-sized
// memory is allocated.
[[nodiscard]] OSErr DecompressSequenceFrameS(ImageSequence seqID, Ptr data, SInt32 dataSize,
                                             CodecFlags inFlags, CodecFlags* outFlags,
                                             ICMCompletionProcRecordPtr asyncCompletionProc);
// Ends the sequence; paramErr for an unknown one.
OSErr CDSequenceEnd(ImageSequence seqID);
