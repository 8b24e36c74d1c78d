/*
 * Describes pictures held in memory elsewhere and derives further views of them without copying a
 * pixel. Describe records the address, size and stride; a crop or field view is a copy of that
 * record with a moved first row, a smaller size or a doubled stride, so a write through a view
 * lands in the original picture. A refused request leaves its target empty, which IsEmptyFrame
 * detects. The field structure comes from mFields when that is set and is otherwise judged from
 * the size.
 */
#include "QClasses/XFrameBuffer.h"

#include "CoreX/CoreMachDebug.h"

namespace {

struct FrameSize {
    int width;
    int height;
    int type;
};

// Standard capture sizes. Some rows are listed twice; the first match wins.
constexpr FrameSize kFrameSizes[] = {
    {352, 240, 1},    {352, 288, 2},    {640, 480, 3},    {640, 486, 3},  {352, 480, 5},
    {704, 480, 6},    {704, 486, 6},    {720, 480, 6},    {720, 486, 6},  {768, 480, 7},
    {768, 486, 7},    {352, 576, 8},    {704, 576, 9},    {704, 576, 9},  {720, 576, 9},
    {720, 576, 9},    {768, 576, 10},   {768, 576, 10},   {800, 600, 11}, {1280, 720, 14},
    {1920, 1080, 15}, {1920, 1088, 15}, {1920, 1152, 16},
};

// Frame-size types that are interlaced: 3, 6, 7, 9, 10 and 15.
constexpr unsigned kTwoFieldTypes = 0x86D8;

} // namespace

bool XFrameBuffer::Describe(XFramePixels pixels, int width, int height, int rowBytes,
                            XFrame_Pel_Format pelType, int bytesPerPixel)
{
    // Emptying first means a refused description leaves no stale pixels behind. It also unsets
    // mFields, so set the field structure after this call.
    EmptyFrame();
    // The row length is computed in 64 bits so that a huge width cannot overflow: 100 pixels of 4
    // bytes need at least 400 row bytes. A zero width or height is accepted, though IsEmptyFrame
    // then answers true.
    if (pixels == nullptr || width < 0 || height < 0 || bytesPerPixel <= 0 ||
        static_cast<std::int64_t>(width) * bytesPerPixel > rowBytes)
        return false;
    mPixels = pixels;
    mWidth = width;
    mHeight = height;
    mRowBytes = rowBytes;
    mPelType = pelType;
    mBytesPerPixel = bytesPerPixel;
    return true;
}

void XFrameBuffer::EmptyFrame()
{
    mWidth = 0;
    mHeight = 0;
    mPelType = kXFrame_Pel_None;
    mFields = kXFrame_Fields_Unset;
    mPixels = nullptr;
    mRowBytes = 0;
    mBytesPerPixel = 0;
}

bool XFrameBuffer::IsEmptyFrame() const
{
    return mPixels == nullptr || mWidth <= 0 || mHeight <= 0 || mBytesPerPixel <= 0;
}

int XFrameBuffer::MapFrameSizeType(int width, int height)
{
    for (const FrameSize& size : kFrameSizes)
        if (size.width == width && size.height == height)
            return size.type;
    return 0;
}

int XFrameBuffer::FrameTypeOf() const
{
    return MapFrameSizeType(mWidth, mHeight);
}

bool XFrameBuffer::HasTwoFields() const
{
    // The two-field values 2, 0x102 and 0x202 share this bit; the one-field value 1 lacks it.
    if (mFields != kXFrame_Fields_Unset)
        return (mFields & 2) != 0;
    const int type = FrameTypeOf();
    if (type != 0 && type < 16 && ((kTwoFieldTypes >> type) & 1u) != 0)
        return true;
    // 1280 × 720 is type 14, which the mask lacks, yet 720 is even and at least 480, so the answer
    // is true.
    return mHeight >= 480 && (mHeight % 2) == 0;
}

bool XFrameBuffer::GetCroppedBuffer(XFrameBuffer& out, int left, int top, int right,
                                    int bottom) const
{
    // Margins that do not fit would give a negative size and move the start outside the frame.
    const std::int64_t width = static_cast<std::int64_t>(mWidth) - left - right;
    const std::int64_t height = static_cast<std::int64_t>(mHeight) - top - bottom;
    if (!CoreVerify(left >= 0 && top >= 0 && right >= 0 && bottom >= 0 && width > 0 &&
                    height > 0) ||
        IsEmptyFrame()) {
        out.EmptyFrame();
        return false;
    }
    out = *this;
    out.mWidth = static_cast<int>(width);
    out.mHeight = static_cast<int>(height);
    // The stride stays that of the full frame. Margins of 8 columns and 2 rows at 2560 row bytes
    // move the start by 2 × 2560 + 8 × 4 = 5152 bytes.
    out.mPixels = Row(top) + static_cast<std::ptrdiff_t>(left) * mBytesPerPixel;
    return true;
}

bool XFrameBuffer::GetField(XFrameBuffer& out, int field) const
{
    if (IsEmptyFrame() || mHeight < 2) {
        out.EmptyFrame();
        return false;
    }
    // `out` must be another object than this frame, because Row(field) below needs the stride
    // before it is doubled.
    out = *this;
    out.mHeight = mHeight / 2;
    out.mRowBytes = mRowBytes * 2;
    out.mFields = kXFrame_Fields_One;
    out.mPixels = Row(field);
    return true;
}

bool XFrameBuffer::GetTopField(XFrameBuffer& out) const
{
    return GetField(out, 0);
}

bool XFrameBuffer::GetBottomField(XFrameBuffer& out) const
{
    return GetField(out, 1);
}

bool XFrameBuffer::GetFields(XFrameBuffer& top, XFrameBuffer& bottom) const
{
    const bool topOk = GetTopField(top);
    const bool bottomOk = GetBottomField(bottom);
    return topOk && bottomOk;
}

void XFrameBuffer::CoreDebugPrint(const char* title) const
{
    CoreMachDebugLog("-----------\n%s XFrameBuffer Properties\n", title != nullptr ? title : "");
    CoreMachDebugLog("Width,Height = (%d,%d)\n", mWidth, mHeight);
    CoreMachDebugLog("Fields  = %04x\n", static_cast<unsigned>(mFields));
}
