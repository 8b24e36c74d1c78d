// The camera road per frame: decompressing a 640x480 '2vuy' and a 640x480 MJPEG frame into a
// 640x480 32-bit world, and the bilinear resample from 640x480 to 320x240. Each reports its time
// over a memcpy of the 640x480 32-bit frame (1228800 bytes) measured in the same run.
#include "BenchSupport.h"

#include "QClasses/QGWorld.h"
#include "QClasses/QImageDescription.h"
#include "QClasses/QImageSequence.h"
#include "QClasses/QPixMap.h"
#include "QuickTime/MacMemory.h"
#include "QuickTime/PixelARGB.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <chrono>
#include <vector>

namespace {

constexpr SInt16 kWidth = 640, kHeight = 480;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;

// A moving-picture-like test frame: smooth gradients with some detail.
unsigned char Luma(int x, int y)
{
    // Stays within 16 to 235. For x = 10, y = 4 the sum is 30 + 20 + 14 = 64, giving 80; the
    // exclusive-or term adds the fine detail.
    return static_cast<unsigned char>(16 + (x * 3 + y * 5 + (x ^ y)) % 220);
}
unsigned char ChromaB(int x, int y)
{
    // Stays within 64 to 191, as ChromaR does, with the weights of x and y swapped there so that
    // the two planes differ.
    return static_cast<unsigned char>(64 + (x + 2 * y) % 128);
}
unsigned char ChromaR(int x, int y)
{
    return static_cast<unsigned char>(64 + (2 * x + y) % 128);
}

// Encodes one test frame in memory. If the encoder does not open or gives no packet, the vector
// comes back empty, which the caller has to check.
std::vector<unsigned char> MakeJpeg()
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = kWidth;
    ctx->height = kHeight;
    // Planar 4:2:2 at full range: the chroma planes have half the columns but all the rows, hence
    // x / 2 with an undivided y below.
    ctx->pix_fmt = AV_PIX_FMT_YUVJ422P;
    ctx->time_base = AVRational{1, 30};
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    // With the QSCALE flag the encoder works at a fixed quantiser, here 4, given in libavutil's
    // lambda units.
    ctx->global_quality = FF_QP2LAMBDA * 4;
    av_opt_set(ctx->priv_data, "huffman", "default", 0);
    std::vector<unsigned char> jpeg;
    if (avcodec_open2(ctx, codec, nullptr) == 0) {
        AVFrame* frame = av_frame_alloc();
        frame->format = ctx->pix_fmt;
        frame->width = kWidth;
        frame->height = kHeight;
        // Allocates the planes from the format and size set just above, so those must come first.
        // Rows may be padded, which is why the writes step by linesize.
        av_frame_get_buffer(frame, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                frame->data[0][y * frame->linesize[0] + x] = Luma(x, y);
                // Two neighbouring columns share a chroma sample and the odd one, written last,
                // stays: x = 7 replaces what x = 6 stored at index 3.
                frame->data[1][y * frame->linesize[1] + x / 2] = ChromaB(x, y);
                frame->data[2][y * frame->linesize[2] + x / 2] = ChromaR(x, y);
            }
        AVPacket* packet = av_packet_alloc();
        // The null frame tells the encoder that no more input follows, so it hands out a packet it
        // might still be holding back.
        if (avcodec_send_frame(ctx, frame) == 0 && avcodec_send_frame(ctx, nullptr) == 0 &&
            avcodec_receive_packet(ctx, packet) == 0)
            jpeg.assign(packet->data, packet->data + packet->size);
        // The compressed bytes have been copied into the vector by now, so the packet can go.
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
    avcodec_free_context(&ctx);
    return jpeg;
}

// Runs the body once untimed, then times the whole loop with one pair of clock readings and
// divides by the iterations. The memcpy is measured afterwards, outside that span.
template <typename Body>
void Measure(benchmark::State& state, Body body)
{
    body(); // the first frame builds the sequence's scaler and buffers
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    TessamoBench::ReportRatioToMemcpy(state, kFrameBytes, ns);
}

void BM_Decompress_2vuy_640x480(benchmark::State& state)
{
    // A Point lists the vertical part first, so height comes before width here and in the other
    // worlds.
    QGWorld camera(Point{kHeight, kWidth}, k2vuyPixelFormat);
    for (int y = 0; y < kHeight; ++y) {
        unsigned char* row = QPixMap_GetStartOfScanLine(camera.GetPixMapHandle(), y);
        // Two pixels share four bytes in the order Cb, Y, Cr, Y. The pair at x = 6 starts at byte
        // 12, and x + 1 never passes column 639 because the width is even.
        for (int x = 0; x < kWidth; x += 2) {
            row[2 * x] = ChromaB(x, y);
            row[2 * x + 1] = Luma(x, y);
            row[2 * x + 2] = ChromaR(x, y);
            row[2 * x + 3] = Luma(x + 1, y);
        }
    }
    QGWorld frameBuffer(Point{kHeight, kWidth}, k32ARGBPixelFormat);
    // Declared after both worlds, so it is destroyed before the pixel maps it works with.
    QImageSequence sequence;
    if (sequence.DecompressSequenceBeginS(camera, frameBuffer, codecMaxQuality,
                                          bestFidelityCodec) != noErr) {
        state.SkipWithError("no sequence");
        return;
    }
    Measure(state, [&] { (void)sequence.DecompressSequenceFrameS(camera.GetPixMapHandle()); });
}

void BM_Decompress_MJPEG_640x480(benchmark::State& state)
{
    // Encoded before Measure starts, so only decompression is timed.
    std::vector<unsigned char> jpeg = MakeJpeg();
    if (jpeg.empty()) {
        state.SkipWithError("no JPEG encoder");
        return;
    }
    QImageDescription desc(FOUR_CHAR_CODE("dmb1"));
    (void)desc.SetWidthHeight(kWidth, kHeight);
    QGWorld frameBuffer(Point{kHeight, kWidth}, k32ARGBPixelFormat);
    MatrixRecord matrix;
    // A Rect lists top, left, bottom, right. Mapping the bounds onto themselves yields the
    // identity matrix, so the picture is decoded without scaling.
    const Rect bounds{0, 0, kHeight, kWidth};
    RectMatrix(&matrix, &bounds, &bounds);
    QImageSequence sequence;
    if (sequence.DecompressSequenceBegin(
            desc.GetImageDescriptionHandle(), frameBuffer.GetGWorldPtr(), nullptr, nullptr, &matrix,
            srcCopy, nullptr, 0, codecMaxQuality, bestFidelityCodec) != noErr) {
        state.SkipWithError("no sequence");
        return;
    }
    state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
    // Each JPEG is a complete picture that needs no earlier frame, so the same bytes can be
    // decompressed over and over.
    Measure(state, [&] {
        (void)sequence.DecompressSequenceFrameS(reinterpret_cast<char*>(jpeg.data()),
                                                static_cast<SInt32>(jpeg.size()));
    });
}

void BM_QPixMap_Resize_ARGB32_Bilinear_640x480_to_320x240(benchmark::State& state)
{
    QGWorld source(Point{kHeight, kWidth}, k32ARGBPixelFormat);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            PixelARGB::StoreAt(QPixMap_GetStartOfScanLine(source.GetPixMapHandle(), y), x,
                               PixelARGB::Make(255, Luma(x, y), ChromaB(x, y), ChromaR(x, y)));
    // 240 rows of 320 pixels, a quarter of the source's pixels. The reported ratio still refers to
    // a copy of the full 640x480 frame.
    QGWorld dest(Point{240, 320}, k32ARGBPixelFormat);
    Measure(state, [&] {
        QPixMap_Resize_ARGB32_Bilinear(dest.GetPixMapHandle(), source.GetPixMapHandle());
    });
}

} // namespace

BENCHMARK(BM_Decompress_2vuy_640x480);
BENCHMARK(BM_Decompress_MJPEG_640x480);
BENCHMARK(BM_QPixMap_Resize_ARGB32_Bilinear_640x480_to_320x240);
