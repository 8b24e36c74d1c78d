// Decompression sequences on FFmpeg: libavcodec decodes JPEG, libswscale converts and scales
// every source into the destination world.
#include "QuickTime/ImageCompression.h"
#include "QuickTime/MacMemory.h"
#include "QuickTime/QuickDrawPrivate.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

template <typename T, void (*Free)(T**)>
struct FreeByAddress {
    void operator()(T* p) const { Free(&p); }
};
using CodecContextPtr =
    std::unique_ptr<AVCodecContext, FreeByAddress<AVCodecContext, avcodec_free_context>>;
using FramePtr = std::unique_ptr<AVFrame, FreeByAddress<AVFrame, av_frame_free>>;
using PacketPtr = std::unique_ptr<AVPacket, FreeByAddress<AVPacket, av_packet_free>>;
struct BufferFree {
    void operator()(AVBufferRef* p) const { av_buffer_unref(&p); }
};
using BufferPtr = std::unique_ptr<AVBufferRef, BufferFree>;
struct SwsFree {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;

// Row padding that SIMD readers in FFmpeg may touch past a row's last pixel.
constexpr std::size_t kReadPadding = 64;

enum class SourceKind { Packed, Jpeg };

struct SourceFormat {
    SourceKind kind;
    AVPixelFormat pixelFormat; // of packed sources
    SInt32 minimumRowBytes;
};

bool SourceFormatFor(const ImageDescription& d, SourceFormat& out)
{
    const SInt32 w = d.width;
    const bool raw = d.cType == kRawCodecType;
    if (d.cType == k2vuyPixelFormat || d.cType == kYUVSPixelFormat) {
        out = {SourceKind::Packed,
               d.cType == k2vuyPixelFormat ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_YUYV422,
               4 * ((w + 1) / 2)};
    } else if (d.cType == k32ARGBPixelFormat || (raw && d.depth == 32)) {
        out = {SourceKind::Packed, AV_PIX_FMT_RGB32, 4 * w};
    } else if (d.cType == k24RGBPixelFormat || (raw && d.depth == 24)) {
        out = {SourceKind::Packed, AV_PIX_FMT_RGB24, 3 * w};
    } else if (d.cType == kJPEGCodecType || d.cType == kDVCameraMJPEGCodecType ||
               d.cType == kMotionJPEGACodecType) {
        out = {SourceKind::Jpeg, AV_PIX_FMT_NONE, 0};
    } else {
        return false;
    }
    return true;
}

// The row bytes of a packed source: its 'rowb' extension when present, else dataSize / height
// when that holds whole rows, else the packed row.
SInt32 SourceRowBytes(ImageDescriptionHandle desc, const SourceFormat& format)
{
    Handle rowb = nullptr;
    const ImageDescription& d = **desc;
    SInt32 rowBytes = format.minimumRowBytes;
    if (d.dataSize > 0 && d.height > 0 && d.dataSize / d.height >= format.minimumRowBytes)
        rowBytes = d.dataSize / d.height;
    if (GetImageDescriptionExtension(desc, &rowb, static_cast<SInt32>(FOUR_CHAR_CODE("rowb")), 1) ==
        noErr) {
        if (GetHandleSize(rowb) == 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(*rowb);
            rowBytes =
                static_cast<SInt32>((std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                    (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]});
        }
        DisposeHandle(rowb);
    }
    return rowBytes;
}

class Sequence {
public:
    OSErr Begin(ImageDescriptionHandle desc, CGrafPtr port, const Rect& dstRect);
    OSErr Frame(const unsigned char* data, SInt32 size);
    void ForgetPort() { mPort = nullptr; }
    CGrafPtr Port() const { return mPort; }

private:
    OSErr PackedFrame(const unsigned char* data, SInt32 size);
    // Reads the frame's rows into `converter`'s output: every row but the last in place, the last
    // from a padded copy, so that nothing past the frame is read.
    void ReadRows(SwsContext* converter, const unsigned char* data, std::uint8_t* const dst[4],
                  const int dstStrides[4]);
    bool Repacker();
    OSErr JpegFrame(const unsigned char* data, SInt32 size);
    // Where the scaler writes: the destination itself, or the scratch rows when it could write
    // past the rectangle's right edge.
    bool Target(std::uint8_t* (&planes)[4], int (&strides)[4]);
    void CopyScratchToDestination();
    bool Scaler(int width, int height, AVPixelFormat format, bool fullRange);

    CGrafPtr mPort = nullptr;
    Rect mDstRect{};
    AVPixelFormat mDstFormat = AV_PIX_FMT_NONE;
    SourceFormat mSource{};
    int mWidth = 0, mHeight = 0;
    SInt32 mRowBytes = 0;
    int mScaleFlags = SWS_BILINEAR;

    SwsPtr mRepacker;                  // packed 4:2:2 to planar, at the source size
    std::vector<std::uint8_t> mPlanes; // the planar 4:2:2 picture with padded rows
    int mPlaneStrides[4] = {0, 0, 0, 0};
    SwsPtr mScaler;
    int mScalerWidth = 0, mScalerHeight = 0;
    AVPixelFormat mScalerFormat = AV_PIX_FMT_NONE;
    bool mScalerFullRange = false;
    CodecContextPtr mCodec;
    FramePtr mFrame;
    PacketPtr mPacket;
    // The frame's bytes with the padding decoders read; two, since the decoder may keep a
    // reference to the previous frame's until the next one arrives.
    BufferPtr mPacketBytes[2];
    std::vector<std::uint8_t> mLastRows; // the source's last rows with padding
    std::vector<std::uint8_t> mScratch;  // output rows padded to whole write blocks
    int mScratchStride = 0;
    bool mUseScratch = false;
};

// libswscale's writers store whole blocks of pixels: a width that is not a multiple of the block
// would overwrite pixels right of the destination rectangle (or past the last row).
constexpr int kWriteBlockPixels = 16;

OSErr Sequence::Begin(ImageDescriptionHandle desc, CGrafPtr port, const Rect& dstRect)
{
    const ImageDescription& d = **desc;
    if (!SourceFormatFor(d, mSource))
        return noCodecErr;
    if (d.width <= 0 || d.height <= 0)
        return paramErr;
    const PixMap& pm = **GetPortPixMap(port);
    if (pm.pixelFormat == k32ARGBPixelFormat)
        mDstFormat = AV_PIX_FMT_RGB32;
    else if (pm.pixelFormat == k24RGBPixelFormat)
        mDstFormat = AV_PIX_FMT_RGB24;
    else
        return cDepthErr;
    mPort = port;
    mDstRect = dstRect;
    mWidth = d.width;
    mHeight = d.height;
    if (mSource.kind == SourceKind::Packed) {
        mRowBytes = SourceRowBytes(desc, mSource);
        if (mRowBytes < mSource.minimumRowBytes)
            return paramErr;
        return noErr;
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (codec == nullptr)
        return noCodecErr;
    mCodec.reset(avcodec_alloc_context3(codec));
    mFrame.reset(av_frame_alloc());
    mPacket.reset(av_packet_alloc());
    if (!mCodec || !mFrame || !mPacket)
        return memFullErr;
    // Damaged data must fail the frame rather than draw a half-decoded picture.
    mCodec->err_recognition = AV_EF_EXPLODE;
    mCodec->thread_count = 1;
    if (avcodec_open2(mCodec.get(), codec, nullptr) < 0)
        return codecErr;
    return noErr;
}

bool Sequence::Target(std::uint8_t* (&planes)[4], int (&strides)[4])
{
    const PixMap& pm = **GetPortPixMap(mPort);
    if (pm.baseAddr == nullptr)
        return false;
    planes[1] = planes[2] = planes[3] = nullptr;
    strides[1] = strides[2] = strides[3] = 0;
    const int width = mDstRect.right - mDstRect.left, height = mDstRect.bottom - mDstRect.top;
    const int bytesPerPixel = mDstFormat == AV_PIX_FMT_RGB32 ? 4 : 3;
    mUseScratch = width % kWriteBlockPixels != 0;
    if (mUseScratch) {
        const int blocks = (width + kWriteBlockPixels - 1) / kWriteBlockPixels;
        mScratchStride = blocks * kWriteBlockPixels * bytesPerPixel;
        const std::size_t bytes = static_cast<std::size_t>(mScratchStride) * height;
        if (mScratch.size() < bytes)
            mScratch.resize(bytes);
        planes[0] = mScratch.data();
        strides[0] = mScratchStride;
        return true;
    }
    planes[0] = reinterpret_cast<std::uint8_t*>(pm.baseAddr) +
                static_cast<std::ptrdiff_t>(mDstRect.top - pm.bounds.top) * pm.rowBytes +
                static_cast<std::ptrdiff_t>(mDstRect.left - pm.bounds.left) * bytesPerPixel;
    strides[0] = pm.rowBytes;
    return true;
}

void Sequence::CopyScratchToDestination()
{
    if (!mUseScratch)
        return;
    const PixMap& pm = **GetPortPixMap(mPort);
    const int width = mDstRect.right - mDstRect.left, height = mDstRect.bottom - mDstRect.top;
    const int bytesPerPixel = mDstFormat == AV_PIX_FMT_RGB32 ? 4 : 3;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    for (int r = 0; r < height; ++r) {
        std::uint8_t* to =
            reinterpret_cast<std::uint8_t*>(pm.baseAddr) +
            static_cast<std::ptrdiff_t>(mDstRect.top - pm.bounds.top + r) * pm.rowBytes +
            static_cast<std::ptrdiff_t>(mDstRect.left - pm.bounds.left) * bytesPerPixel;
        std::memcpy(to, mScratch.data() + static_cast<std::ptrdiff_t>(r) * mScratchStride,
                    rowBytes);
    }
}

// A scaler for the source; rebuilt only when the source changes, so frames after the first reuse
// it. (libswscale's own cache compares the formats it rewrote internally, such as the full-range
// JPEG formats, and would rebuild on every frame.)
bool Sequence::Scaler(int width, int height, AVPixelFormat format, bool fullRange)
{
    if (mScaler && mScalerWidth == width && mScalerHeight == height && mScalerFormat == format &&
        mScalerFullRange == fullRange)
        return true;
    mScaler.reset(sws_getContext(width, height, format, mDstRect.right - mDstRect.left,
                                 mDstRect.bottom - mDstRect.top, mDstFormat, mScaleFlags, nullptr,
                                 nullptr, nullptr));
    if (!mScaler)
        return false;
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(mScaler.get(), coefficients, fullRange ? 1 : 0, coefficients, 1, 0,
                             1 << 16, 1 << 16);
    mScalerWidth = width;
    mScalerHeight = height;
    mScalerFormat = format;
    mScalerFullRange = fullRange;
    return true;
}

OSErr Sequence::Frame(const unsigned char* data, SInt32 size)
{
    if (mPort == nullptr)
        return paramErr;
    if (data == nullptr || size <= 0)
        return codecBadDataErr;
    return mSource.kind == SourceKind::Packed ? PackedFrame(data, size) : JpegFrame(data, size);
}

void Sequence::ReadRows(SwsContext* converter, const unsigned char* data,
                        std::uint8_t* const dst[4], const int dstStrides[4])
{
    // A reader that runs past a row's end lands in the rows after it, so rows that kReadPadding
    // bytes of the frame still follow are read in place. The rest, the last at least, are read
    // from a padded copy: narrow rows leave several of them too near the frame's end.
    const std::int64_t minimum = mSource.minimumRowBytes;
    const std::int64_t room = static_cast<std::int64_t>(mRowBytes) * mHeight - minimum -
                              static_cast<std::int64_t>(kReadPadding);
    const int inPlace =
        room < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(mHeight - 1, room / mRowBytes + 1));
    const int strides[4] = {mRowBytes, 0, 0, 0};
    if (inPlace > 0) {
        const std::uint8_t* rows[4] = {data, nullptr, nullptr, nullptr};
        sws_scale(converter, rows, strides, 0, inPlace, dst, dstStrides);
    }
    const int copied = mHeight - inPlace;
    const std::size_t copiedBytes =
        static_cast<std::size_t>(copied - 1) * static_cast<std::size_t>(mRowBytes) +
        static_cast<std::size_t>(minimum);
    if (mLastRows.size() < copiedBytes + kReadPadding)
        mLastRows.assign(copiedBytes + kReadPadding, 0);
    std::memcpy(mLastRows.data(), data + static_cast<std::ptrdiff_t>(mRowBytes) * inPlace,
                copiedBytes);
    const std::uint8_t* last[4] = {mLastRows.data(), nullptr, nullptr, nullptr};
    sws_scale(converter, last, strides, inPlace, copied, dst, dstStrides);
}

// Packed 4:2:2 goes to RGB through planar 4:2:2: libswscale repacks and converts planar pictures
// several times faster than it converts packed ones directly.
bool Sequence::Repacker()
{
    if (mRepacker)
        return true;
    mRepacker.reset(sws_getContext(mWidth, mHeight, mSource.pixelFormat, mWidth, mHeight,
                                   AV_PIX_FMT_YUV422P, SWS_POINT, nullptr, nullptr, nullptr));
    if (!mRepacker)
        return false;
    auto padded = [](int bytes) { return (bytes + 64 + 63) / 64 * 64; };
    mPlaneStrides[0] = padded(mWidth);
    mPlaneStrides[1] = mPlaneStrides[2] = padded((mWidth + 1) / 2);
    mPlanes.assign(static_cast<std::size_t>(mPlaneStrides[0] + 2 * mPlaneStrides[1]) * mHeight +
                       kReadPadding,
                   0);
    return true;
}

OSErr Sequence::PackedFrame(const unsigned char* data, SInt32 size)
{
    if (static_cast<std::int64_t>(size) < static_cast<std::int64_t>(mRowBytes) * mHeight)
        return codecBadDataErr;
    const bool yuv =
        mSource.pixelFormat == AV_PIX_FMT_UYVY422 || mSource.pixelFormat == AV_PIX_FMT_YUYV422;
    if (yuv ? !Repacker() || !Scaler(mWidth, mHeight, AV_PIX_FMT_YUV422P, false)
            : !Scaler(mWidth, mHeight, mSource.pixelFormat, false))
        return codecErr;
    std::uint8_t* dst[4];
    int dstStrides[4];
    if (!Target(dst, dstStrides))
        return paramErr;
    if (yuv) {
        std::uint8_t* planes[4] = {
            mPlanes.data(),
            mPlanes.data() + static_cast<std::ptrdiff_t>(mPlaneStrides[0]) * mHeight,
            mPlanes.data() +
                static_cast<std::ptrdiff_t>(mPlaneStrides[0] + mPlaneStrides[1]) * mHeight,
            nullptr};
        ReadRows(mRepacker.get(), data, planes, mPlaneStrides);
        const std::uint8_t* planar[4] = {planes[0], planes[1], planes[2], nullptr};
        sws_scale(mScaler.get(), planar, mPlaneStrides, 0, mHeight, dst, dstStrides);
    } else {
        ReadRows(mScaler.get(), data, dst, dstStrides);
    }
    CopyScratchToDestination();
    return noErr;
}

OSErr Sequence::JpegFrame(const unsigned char* data, SInt32 size)
{
    // Decoders read a little past the end of their input; they read our padded copy instead. The
    // copy is reference-counted so that the decoder takes a reference rather than a copy, and it
    // is reused while the decoder no longer holds it.
    const std::size_t needed = static_cast<std::size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE;
    BufferPtr* slot = &mPacketBytes[0];
    if (*slot && !av_buffer_is_writable(slot->get()))
        slot = &mPacketBytes[1];
    BufferPtr& buffer = *slot;
    if (!buffer || static_cast<std::size_t>(buffer->size) < needed ||
        !av_buffer_is_writable(buffer.get())) {
        // Some headroom, so that a frame a little larger than the last does not reallocate; the
        // other slot is made alongside, so that the second frame allocates nothing either.
        const std::size_t bytes = needed + needed / 4;
        buffer.reset(av_buffer_alloc(bytes));
        BufferPtr& other = slot == &mPacketBytes[0] ? mPacketBytes[1] : mPacketBytes[0];
        if (!other || static_cast<std::size_t>(other->size) < needed)
            other.reset(av_buffer_alloc(bytes));
        if (!buffer || !other)
            return memFullErr;
    }
    std::memcpy(buffer->data, data, static_cast<std::size_t>(size));
    std::memset(buffer->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    mPacket->buf = av_buffer_ref(buffer.get());
    if (mPacket->buf == nullptr)
        return memFullErr;
    mPacket->data = buffer->data;
    mPacket->size = size;
    const int sent = avcodec_send_packet(mCodec.get(), mPacket.get());
    av_packet_unref(mPacket.get());
    if (sent < 0)
        return codecBadDataErr;
    const int received = avcodec_receive_frame(mCodec.get(), mFrame.get());
    if (received < 0)
        return codecBadDataErr;
    struct Unref {
        AVFrame* frame;
        ~Unref() { av_frame_unref(frame); }
    } unref{mFrame.get()};
    const AVFrame& f = *mFrame;
    if (f.decode_error_flags != 0 || (f.flags & AV_FRAME_FLAG_CORRUPT) != 0 || f.width <= 0 ||
        f.height <= 0)
        return codecBadDataErr;
    const auto format = static_cast<AVPixelFormat>(f.format);
    const bool fullRange = f.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
                           format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P ||
                           format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
    if (!Scaler(f.width, f.height, format, fullRange))
        return codecErr;
    std::uint8_t* dst[4];
    int dstStrides[4];
    if (!Target(dst, dstStrides))
        return paramErr;
    sws_scale(mScaler.get(), f.data, f.linesize, 0, f.height, dst, dstStrides);
    CopyScratchToDestination();
    return noErr;
}

struct Registry {
    std::mutex lock;
    std::map<ImageSequence, std::unique_ptr<Sequence>> sequences;
    ImageSequence next = 1;
};

Registry& Sequences()
{
    static Registry registry;
    return registry;
}

Sequence* Find(Registry& r, ImageSequence id)
{
    const auto it = r.sequences.find(id);
    return it != r.sequences.end() ? it->second.get() : nullptr;
}

// The destination rectangle of the source bounds under `m`: scale and shift only.
bool MapBounds(const MatrixRecord& m, int width, int height, Rect& out)
{
    if (m.matrix[0][1] != 0 || m.matrix[1][0] != 0 || m.matrix[0][2] != 0 || m.matrix[1][2] != 0 ||
        m.matrix[0][0] <= 0 || m.matrix[1][1] <= 0)
        return false;
    auto round = [](std::int64_t fixed) { return (fixed + 0x8000) >> 16; };
    const std::int64_t left = round(m.matrix[2][0]);
    const std::int64_t top = round(m.matrix[2][1]);
    const std::int64_t right = round(m.matrix[2][0] + std::int64_t{m.matrix[0][0]} * width);
    const std::int64_t bottom = round(m.matrix[2][1] + std::int64_t{m.matrix[1][1]} * height);
    if (left < INT16_MIN || top < INT16_MIN || right > INT16_MAX || bottom > INT16_MAX ||
        right <= left || bottom <= top)
        return false;
    out = {static_cast<SInt16>(top), static_cast<SInt16>(left), static_cast<SInt16>(bottom),
           static_cast<SInt16>(right)};
    return true;
}

} // namespace

OSErr DecompressSequenceBegin(ImageSequence* seqID, ImageDescriptionHandle desc, CGrafPtr port,
                              GDHandle, const Rect* srcRect, MatrixRecordPtr matrix, SInt16 mode,
                              RgnHandle mask, CodecFlags, CodecQ accuracy, DecompressorComponent)
{
    if (seqID == nullptr)
        return paramErr;
    *seqID = 0;
    if (desc == nullptr || *desc == nullptr ||
        GetHandleSize(reinterpret_cast<Handle>(desc)) < static_cast<Size>(sizeof(ImageDescription)))
        return paramErr;
    if (port == nullptr || mode != srcCopy || mask != nullptr)
        return paramErr;
    const ImageDescription& d = **desc;
    if (srcRect != nullptr && !(*srcRect == Rect{0, 0, d.height, d.width}))
        return paramErr;
    MatrixRecord identity;
    SetIdentityMatrix(&identity);
    Rect dstRect;
    if (!MapBounds(matrix != nullptr ? *matrix : identity, d.width, d.height, dstRect))
        return paramErr;
    const Rect& bounds = (**GetPortPixMap(port)).bounds;
    if (dstRect.top < bounds.top || dstRect.left < bounds.left || dstRect.bottom > bounds.bottom ||
        dstRect.right > bounds.right)
        return paramErr;

    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    auto sequence = std::make_unique<Sequence>();
    if (const OSErr err = sequence->Begin(desc, port, dstRect); err != noErr)
        return err;
    (void)accuracy;
    Registry& r = Sequences();
    std::lock_guard guard(r.lock);
    ImageSequence id = r.next;
    while (id == 0 || r.sequences.count(id) != 0)
        ++id;
    r.next = id + 1;
    r.sequences.emplace(id, std::move(sequence));
    *seqID = id;
    return noErr;
}

OSErr DecompressSequenceFrameS(ImageSequence seqID, Ptr data, SInt32 dataSize, CodecFlags,
                               CodecFlags* outFlags, ICMCompletionProcRecordPtr)
{
    if (outFlags != nullptr)
        *outFlags = 0;
    Registry& r = Sequences();
    std::lock_guard guard(r.lock);
    Sequence* sequence = Find(r, seqID);
    if (sequence == nullptr)
        return paramErr;
    return sequence->Frame(reinterpret_cast<const unsigned char*>(data), dataSize);
}

OSErr CDSequenceEnd(ImageSequence seqID)
{
    Registry& r = Sequences();
    std::lock_guard guard(r.lock);
    return r.sequences.erase(seqID) != 0 ? noErr : paramErr;
}

void ICMForgetPort(CGrafPtr port)
{
    Registry& r = Sequences();
    std::lock_guard guard(r.lock);
    for (auto& [id, sequence] : r.sequences)
        if (sequence->Port() == port)
            sequence->ForgetPort();
}
