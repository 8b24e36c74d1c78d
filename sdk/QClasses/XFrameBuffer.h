// A small video-frame library: XFrameBuffer describes a frame that lives somewhere in memory
// (size, pixel type, field structure, first row, row bytes), and the free functions of
// XFrameOperations.h blacken, crop, split, deinterlace, copy and resample such frames.
//
// A frame never owns its pixels: the caller keeps the memory alive while a frame, or any
// cropped or field view made from it, is in use. Rows are `rowBytes` apart; a row holds
// width × bytesPerPixel bytes and the rest of the stride is left alone by every operation.
#pragma once

#include "CoreFoundation/MacTypes.h"

#include <cstdint>

// Four-character pixel types.
using XFrame_Pel_Format = OSType;
enum : XFrame_Pel_Format {
    kXFrame_Pel_None = FOUR_CHAR_CODE("0000"),
    kXFrame_Pel_8RGB = FOUR_CHAR_CODE("8RGB"), // a leading byte then R, G, B: 4 bytes a pixel
    kXFrame_Pel_RYUV = FOUR_CHAR_CODE("RYUV"), // the bytes of 'r408'
    kXFrame_Pel_VYUV = FOUR_CHAR_CODE("VYUV"), // the bytes of 'v408'
    kXFrame_Pel_VRGB = FOUR_CHAR_CODE("VRGB"),
};

// Field structure of a frame.
enum : int {
    kXFrame_Fields_Unset = 0,
    kXFrame_Fields_One = 1,
    kXFrame_Fields_Two = 2, // two fields, order not stated
    kXFrame_Fields_TwoTopFirst = 0x102,
    kXFrame_Fields_TwoBottomFirst = 0x202,
};

using XFramePixels = unsigned char*;

class XFrameBuffer {
public:
    XFrameBuffer() = default;
    XFrameBuffer(const XFrameBuffer&) = default;
    XFrameBuffer& operator=(const XFrameBuffer&) = default;
    virtual ~XFrameBuffer() = default;

    // Describes `pixels` (not owned). False, and an empty frame, for a null pointer, a
    // negative size or row bytes shorter than a row.
    bool Describe(XFramePixels pixels, int width, int height, int rowBytes,
                  XFrame_Pel_Format pelType, int bytesPerPixel = 4);
    void EmptyFrame();
    // No pixels, or no rows or columns.
    bool IsEmptyFrame() const;

    // The frame-size type of the size (352 × 240 is 1 … 1920 × 1152 is 16), 0 when the size
    // is not a standard video size.
    int FrameTypeOf() const;
    static int MapFrameSizeType(int width, int height);
    // A set field structure decides; otherwise standard interlaced sizes, and any other frame
    // of an even height of at least 480 rows, have two fields.
    bool HasTwoFields() const;

    // `out` views the same memory inset by the four margins. False (and `out` empty) when the
    // margins are negative or leave no pixel.
    bool GetCroppedBuffer(XFrameBuffer& out, int left, int top, int right, int bottom) const;
    // One field as a frame of half the height (rounded down), twice the row bytes and one
    // field; the bottom field starts one row later. False for a frame of fewer than 2 rows.
    bool GetTopField(XFrameBuffer& out) const;
    bool GetBottomField(XFrameBuffer& out) const;
    bool GetFields(XFrameBuffer& top, XFrameBuffer& bottom) const;

    void CoreDebugPrint(const char* title) const;

    unsigned char* Row(int row) const
    {
        return mPixels + static_cast<std::ptrdiff_t>(row) * mRowBytes;
    }
    int RowLength() const { return mWidth * mBytesPerPixel; }

    int mWidth = 0;
    int mHeight = 0;
    XFrame_Pel_Format mPelType = kXFrame_Pel_None;
    int mFields = kXFrame_Fields_Unset;
    XFramePixels mPixels = nullptr;
    int mRowBytes = 0;
    int mBytesPerPixel = 0;

private:
    bool GetField(XFrameBuffer& out, int field) const;
};
