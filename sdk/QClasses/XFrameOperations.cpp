/*
 * Blackens, copies, resamples and deinterlaces pictures in the caller's memory, reached through
 * XFrameBuffer descriptions. The operations check their frames first and then work row by row
 * along the stride. Resampling and deinterlacing read their source through StableSource, which
 * copies it when it overlaps the destination, since rows already written would otherwise be read
 * again as input. The blackening functions build on one another, from a run of bytes to a row, and
 * from rows to a frame, a field or the edges.
 */
#include "QClasses/XFrameOperations.h"

#include "CoreX/CoreMachDebug.h"
#include "QClasses/QPixMap.h"
#include "QuickTime/PixelARGB.h"

#include <algorithm>
#include <cstring>
#include <vector>

using PixelARGB::Get;
using PixelARGB::LoadAt;
using PixelARGB::StoreAt;

namespace {

bool IsYUV(XFrame_Pel_Format pel)
{
    return pel == kXFrame_Pel_RYUV || pel == kXFrame_Pel_VYUV;
}

// Neither the field structure nor the address is compared, so two matching frames may still be
// marked with different fields.
bool SameLayout(const XFrameBuffer& a, const XFrameBuffer& b)
{
    return a.mPelType == b.mPelType && a.mWidth == b.mWidth && a.mHeight == b.mHeight &&
           a.mRowBytes == b.mRowBytes && a.mBytesPerPixel == b.mBytesPerPixel;
}

bool Is32(const XFrameBuffer& frame)
{
    return !frame.IsEmptyFrame() && frame.mBytesPerPixel == 4;
}

// The bytes the frame's rows span, from its first to the end of its last row.
std::size_t SpanBytes(const XFrameBuffer& frame)
{
    return static_cast<std::size_t>(frame.mHeight - 1) * static_cast<std::size_t>(frame.mRowBytes) +
           static_cast<std::size_t>(frame.RowLength());
}

// Compares the two spans as half-open ranges. Side-by-side crops of one frame share no pixel but
// still count as overlapping, which costs a copy and nothing else. Both frames must be non-empty,
// because SpanBytes subtracts one from the height.
bool Overlaps(const XFrameBuffer& a, const XFrameBuffer& b)
{
    const unsigned char* a0 = a.mPixels;
    const unsigned char* b0 = b.mPixels;
    return a0 < b0 + SpanBytes(b) && b0 < a0 + SpanBytes(a);
}

// A private copy of `source` when it shares memory with `dest`, so that a kernel that reads
// rows it has already written still sees the original picture.
class StableSource {
public:
    StableSource(const XFrameBuffer& source, const XFrameBuffer& dest) : mFrame(source)
    {
        // Without an overlap mFrame keeps pointing at the caller's memory and nothing is
        // allocated.
        if (!Overlaps(source, dest))
            return;
        const int length = source.RowLength();
        mCopy.resize(static_cast<std::size_t>(length) * static_cast<std::size_t>(source.mHeight));
        for (int r = 0; r < source.mHeight; ++r)
            std::memcpy(mCopy.data() +
                            static_cast<std::size_t>(r) * static_cast<std::size_t>(length),
                        source.Row(r), static_cast<std::size_t>(length));
        // The copy is packed, so its stride is the row length and may differ from the source's:
        // compare layouts before building this object, not after. mFrame now points into mCopy, so
        // a copied StableSource would still refer to the first one's memory.
        mFrame.mPixels = mCopy.data();
        mFrame.mRowBytes = length;
    }
    const XFrameBuffer& Frame() const { return mFrame; }

private:
    XFrameBuffer mFrame;
    std::vector<unsigned char> mCopy;
};

// The average rounds down: 10 and 13 give 11.
void AverageRows(unsigned char* out, const unsigned char* a, const unsigned char* b, int length)
{
    for (int i = 0; i < length; ++i)
        out[i] = static_cast<unsigned char>((a[i] + b[i]) >> 1);
}

// Scales all four channels, the first included, and drops the fraction: 200 becomes 66 at one
// third.
void ScalePixel(unsigned char* row, int column, double factor)
{
    const std::uint32_t pixel = LoadAt(row, column);
    std::uint32_t scaled = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const auto channel =
            static_cast<std::uint32_t>(static_cast<double>(Get(pixel, i)) * factor);
        scaled = PixelARGB::Set(scaled, i, channel);
    }
    StoreAt(row, column, scaled);
}

void ScaleSpan(unsigned char* row, int from, int to, double factor)
{
    for (int c = from; c < to; ++c)
        ScalePixel(row, c, factor);
}

constexpr double kOneThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;

} // namespace

bool XFrame_BlackenPixelData(XFrame_Pel_Format pel, unsigned char* bytes, std::size_t length)
{
    if (bytes == nullptr)
        return length == 0;
    if (!IsYUV(pel)) {
        std::memset(bytes, 0, length);
        return true;
    }
    static constexpr unsigned char kBlack[4] = {0xFF, 0x00, 0x80, 0x80};
    std::size_t i = 0;
    // Written as i + 4 <= length because length - 4 would wrap around for fewer than 4 bytes. Ten
    // bytes get two black groups and then two zeros.
    for (; i + 4 <= length; i += 4)
        std::memcpy(bytes + i, kBlack, 4);
    std::memset(bytes + i, 0, length - i);
    return true;
}

bool XFrame_BlackenScanLine(const XFrameBuffer& frame, int row)
{
    if (frame.IsEmptyFrame() || row < 0 || row >= frame.mHeight)
        return false;
    return XFrame_BlackenPixelData(frame.mPelType, frame.Row(row),
                                   static_cast<std::size_t>(frame.RowLength()));
}

bool XFrame_Blacken(const XFrameBuffer& frame)
{
    if (frame.IsEmptyFrame())
        return false;
    // Row by row: the padding at the end of each row is not part of the picture.
    for (int r = 0; r < frame.mHeight; ++r)
        XFrame_BlackenScanLine(frame, r);
    return true;
}

bool XFrame_BlackenField(const XFrameBuffer& frame, int firstRow)
{
    if (frame.IsEmptyFrame() || firstRow < 0 || firstRow >= frame.mHeight)
        return false;
    // Black of the frame's own type: zero bytes are green, not black, in YUV.
    for (int r = firstRow; r < frame.mHeight; r += 2)
        XFrame_BlackenScanLine(frame, r);
    return true;
}

bool XFrame_BlackenEdges(const XFrameBuffer& frame, const XFrameEdges& edges)
{
    if (!Is32(frame))
        return false;
    const int W = frame.mWidth, H = frame.mHeight;
    // The top and left bands are served first, and the bottom and right ones get what remains. In
    // 100 rows, a top of 80 and a bottom of 50 become 80 and 20, which leaves no inner rows.
    const int top = std::min<int>(edges.top, H);
    const int bottom = std::min<int>(edges.bottom, H - top);
    const int left = std::min<int>(edges.left, W);
    const int right = std::min<int>(edges.right, W - left);
    const int innerTop = top, innerBottom = H - bottom; // rows between the bands
    const int innerLeft = left, innerRight = W - right; // columns between the bands

    for (int r = 0; r < top; ++r)
        XFrame_BlackenScanLine(frame, r);
    if (top > 0) {
        // Only the columns between the side bands are softened, as the rest turns black below. The
        // tests against innerBottom keep the soft rows out of the bottom band.
        if (innerTop < innerBottom)
            ScaleSpan(frame.Row(innerTop), innerLeft, innerRight, kOneThird);
        if (innerTop + 1 < innerBottom)
            ScaleSpan(frame.Row(innerTop + 1), innerLeft, innerRight, kTwoThirds);
    }
    for (int r = innerBottom; r < H; ++r)
        XFrame_BlackenScanLine(frame, r);
    if (bottom > 0) {
        // With few inner rows the two soft borders meet, and a row can be scaled from both sides:
        // a single inner row gets one third twice.
        if (innerBottom - 1 >= innerTop)
            ScaleSpan(frame.Row(innerBottom - 1), innerLeft, innerRight, kOneThird);
        if (innerBottom - 2 >= innerTop)
            ScaleSpan(frame.Row(innerBottom - 2), innerLeft, innerRight, kTwoThirds);
    }
    // The columns are scaled after the rows, so the inner corners are darkened twice: a channel of
    // 200 beside both bands falls to 66 and then to 22.
    for (int r = innerTop; r < innerBottom; ++r) {
        unsigned char* row = frame.Row(r);
        if (left > 0) {
            XFrame_BlackenPixelData(frame.mPelType, row, static_cast<std::size_t>(left) * 4);
            if (innerLeft < innerRight)
                ScalePixel(row, innerLeft, kOneThird);
            if (innerLeft + 1 < innerRight)
                ScalePixel(row, innerLeft + 1, kTwoThirds);
        }
        if (right > 0) {
            XFrame_BlackenPixelData(frame.mPelType,
                                    row + static_cast<std::ptrdiff_t>(innerRight) * 4,
                                    static_cast<std::size_t>(right) * 4);
            if (innerRight - 1 >= innerLeft)
                ScalePixel(row, innerRight - 1, kOneThird);
            if (innerRight - 2 >= innerLeft)
                ScalePixel(row, innerRight - 2, kTwoThirds);
        }
    }
    return true;
}

bool XFrame_CopyBufferMemory(const XFrameBuffer& source, const XFrameBuffer& dest)
{
    if (!CoreVerify(SameLayout(source, dest)) || source.IsEmptyFrame())
        return false;
    // An equal start and an equal layout mean the same picture, so there is nothing to move.
    if (source.mPixels == dest.mPixels)
        return true;
    for (int r = 0; r < source.mHeight; ++r)
        std::memmove(dest.Row(r), source.Row(r), static_cast<std::size_t>(source.RowLength()));
    return true;
}

bool XFrame_ResizeBilinear(const XFrameBuffer& source, const XFrameBuffer& dest)
{
    if (!Is32(source) || !Is32(dest))
        return false;
    const StableSource stable(source, dest);
    const XFrameBuffer& src = stable.Frame();
    QPixMap_ResizeRows_ARGB32_Bilinear(src.Row(0), src.mRowBytes, src.mWidth, src.mHeight,
                                       dest.Row(0), dest.mRowBytes, dest.mWidth, dest.mHeight);
    return true;
}

bool XFrame_ResizeBilinearWithFields(const XFrameBuffer& source, const XFrameBuffer& dest)
{
    XFrameBuffer sourceTop, sourceBottom, destTop, destBottom;
    // This first split proves that both frames have at least two rows before StableSource measures
    // them. The source views it yields are replaced below by views of the stable frame.
    if (!source.GetFields(sourceTop, sourceBottom) || !dest.GetFields(destTop, destBottom))
        return false;
    // Fields of one frame interleave, so a shared frame must be copied once as a whole.
    const StableSource stable(source, dest);
    if (!stable.Frame().GetFields(sourceTop, sourceBottom))
        return false;
    // A field view has half the rows rounded down; with an odd height the top field also owns
    // the last row, which would otherwise be left unwritten (or never read).
    sourceTop.mHeight = (source.mHeight + 1) / 2;
    destTop.mHeight = (dest.mHeight + 1) / 2;
    const bool topOk = XFrame_ResizeBilinear(sourceTop, destTop);
    const bool bottomOk = XFrame_ResizeBilinear(sourceBottom, destBottom);
    return topOk && bottomOk;
}

bool XFrame_ResizeBilinear(const XFrameBuffer& source, const XFrameBuffer& dest, bool progressive)
{
    return progressive ? XFrame_ResizeBilinear(source, dest)
                       : XFrame_ResizeBilinearWithFields(source, dest);
}

bool XFrame_ResizeNearestPixel(const XFrameBuffer& source, const XFrameBuffer& dest)
{
    if (!Is32(source) || !Is32(dest))
        return false;
    const StableSource stable(source, dest);
    const XFrameBuffer& src = stable.Frame();
    // The steps are source rows and columns per destination pixel. Reducing 4 rows to 2 steps by
    // 2.0 and reads rows 0 and 2; enlarging 2 to 4 steps by 0.5 and reads 0, 0, 1, 1.
    const double yStep = static_cast<double>(src.mHeight) / dest.mHeight;
    const double xStep = static_cast<double>(src.mWidth) / dest.mWidth;
    double sy = 0.0;
    for (int i = 0; i < dest.mHeight; ++i, sy += yStep) {
        // The position is a running sum, so rounding can build up; the limit keeps the row inside
        // the source.
        const unsigned char* in = src.Row(std::min(static_cast<int>(sy), src.mHeight - 1));
        unsigned char* out = dest.Row(i);
        double sx = 0.0;
        for (int j = 0; j < dest.mWidth; ++j, sx += xStep)
            StoreAt(out, j, LoadAt(in, std::min(static_cast<int>(sx), src.mWidth - 1)));
    }
    return true;
}

// Works on bytes rather than pixels, so it accepts any pixel size. The three-row blend wins when
// both blend flags are set; without that flag, pairs are averaged whatever else `filters` holds.
bool XFrame_BlendFields(const XFrameBuffer& source, const XFrameBuffer& dest, XFrameFilters filters)
{
    if (source.IsEmptyFrame() || !SameLayout(source, dest))
        return false;
    const StableSource stable(source, dest);
    const XFrameBuffer& src = stable.Frame();
    const int H = src.mHeight, length = src.RowLength();
    if (filters & kXFrameFilter_BlendThreeRows) {
        for (int r = 0; r < H; ++r) {
            // The first and last rows stand in for their own missing neighbour. With 10 above, 20
            // below and 40 in the row, the result is 15, then 55 halved to 27.
            const unsigned char* prev = src.Row(std::max(r - 1, 0));
            const unsigned char* cur = src.Row(r);
            const unsigned char* next = src.Row(std::min(r + 1, H - 1));
            unsigned char* out = dest.Row(r);
            for (int i = 0; i < length; ++i)
                out[i] = static_cast<unsigned char>((((prev[i] + next[i]) >> 1) + cur[i]) >> 1);
        }
        return true;
    }
    // Rows 0 and 1 form a pair, then 2 and 3. A last row without a partner is not written;
    // XFrame_Deinterlace refuses odd heights before it gets here.
    for (int r = 0; r + 1 < H; r += 2) {
        AverageRows(dest.Row(r), src.Row(r), src.Row(r + 1), length);
        std::memcpy(dest.Row(r + 1), dest.Row(r), static_cast<std::size_t>(length));
    }
    return true;
}

// The kept rows land on the even destination rows for either field. For field 0, destination rows
// 0, 1 and 2 are source row 0, the average of 0 and 2, and row 2. For field 1 they are source row
// 1, the average of 1 and 3, and row 3, so the picture moves up by one row.
bool XFrame_OneFieldOnly(const XFrameBuffer& source, const XFrameBuffer& dest, int field)
{
    if (!Is32(source) || !SameLayout(source, dest) || field < 0 || field > 1 ||
        source.mHeight < field + 3)
        return false;
    const StableSource stable(source, dest);
    const XFrameBuffer& src = stable.Frame();
    const int H = src.mHeight, length = src.RowLength();
    // The last row of the kept field.
    const int lastKept = field + 2 * ((H - 1 - field) / 2);
    // Near the bottom the loop asks for rows past the end: with 6 rows, field 1 and r = 5 it wants
    // row 7 and gets row 5, which is then averaged with itself. lastKept belongs to the kept
    // field, so the limit never picks a dropped row.
    const auto kept = [&](int row) { return src.Row(std::min(row, lastKept)); };
    std::memcpy(dest.Row(0), kept(field), static_cast<std::size_t>(length));
    for (int r = 1; r < H; r += 2) {
        AverageRows(dest.Row(r), kept(field + r - 1), kept(field + r + 1), length);
        if (r + 1 < H)
            std::memcpy(dest.Row(r + 1), kept(field + r + 1), static_cast<std::size_t>(length));
    }
    return true;
}

bool XFrame_Deinterlace(const XFrameBuffer& source, const XFrameBuffer& dest, XFrameFilters filters)
{
    if (source.IsEmptyFrame() || (source.mHeight % 2) != 0 || !SameLayout(source, dest))
        return false;
    // One of the low three bits is enough to refuse the request, even beside a supported flag:
    // 0x0C fails although it contains 0x08.
    if (filters & kXFrameFilter_Unsupported)
        return false;
    if (filters & (kXFrameFilter_BlendThreeRows | kXFrameFilter_BlendPairs))
        return XFrame_BlendFields(source, dest, filters);
    // Blending goes before keeping a field, and field 0 before field 1, so 0x60 keeps field 0. The
    // call can still answer false for frames with too few rows or without 4-byte pixels.
    if (filters & kXFrameFilter_KeepField0)
        return XFrame_OneFieldOnly(source, dest, 0);
    if (filters & kXFrameFilter_KeepField1)
        return XFrame_OneFieldOnly(source, dest, 1);
    return false;
}

bool XFrame_DeInterlaceAdaptive(const XFrameBuffer&, const XFrameBuffer&, XFrameFilters)
{
    return false;
}
